magicRan = "yes"
