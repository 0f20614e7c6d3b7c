x = (x or 0) + 1
error("runtime fails " .. x)
