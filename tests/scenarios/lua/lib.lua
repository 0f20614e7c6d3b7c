lib = {}
function lib.make(e, p)
  e:tag({"var", name = "fromlib", data = p.value})
end
function deep(e)
  local function down(n) return 1 + down(n + 1) end
  down(1)
end
function huge(e)
  local text = string.rep("x", 4 * 1024 * 1024)
  e:tag({"var", name = "huge", data = text})
  e:tag({"var", name = "hugelength", data = #e:var("huge")})
  e:tag({"var", name = "huge", data = ""})
end
function failing(e)
  e:setTagFilter({exit = function() error("tag filter fails") end})
  e:setLogFilter(function(e, line) if line:find("wait") then error("log filter fails") end return 0 end)
end
function handlers(e)
  e:setEventHandler({onEnterFrame = "spin", onClickWait = "nothing.here"})
end
function spin(e)
  while true do end
end
