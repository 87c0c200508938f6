-- The default bot: plays like a person would. It logs in, follows its quest chain, hunts the
-- nearest fitting monster with its whole skill bar, walks over its loot, wears what is better,
-- says something now and then, and stops after the given time with a one-line summary.
--
-- Options (see bots/README.md): --idle stands still, --invite NAME asks that hero into a party,
-- --duel NAME meets that hero in the arena and fights him, --account NAME logs into that
-- account and plays the hero --name (or its first hero).

local STEP_HZ = 15                     -- moves per second, as the game client sends them
local DT = 1 / STEP_HZ
local WALK = wz.PLAYER_SPEED * 0.95    -- a little under the limit the server allows
local CHASE_RADIUS = 40                -- monsters farther than this are not worth the walk
local LOOT_RADIUS = 30
-- Snapshot row columns and keys by name (the wire schema's).
local HERO, MOB, GROUND, SNAP = wz.HERO, wz.MOB, wz.GROUND, wz.SNAP

local CHAT_LINES = {
  "Hallo zusammen!",
  "Schönes Wetter heute in Lindquell.",
  "Weiß jemand, wo es gute Beute gibt?",
  "Noch ein paar Wölfe, dann gehe ich zum Hauptmann.",
  "Wer kommt mit in die Wildwiesen?",
  "Meine Tasche wird langsam voll.",
  "Gute Jagd euch allen!",
}

local function dist(ax, az, bx, bz)
  local dx, dz = bx - ax, bz - az
  return math.sqrt(dx * dx + dz * dz)
end

local Bot = {}
Bot.__index = Bot

local function new_bot(opts)
  local self = setmetatable({}, Bot)
  self.opts = opts
  self.kills, self.items, self.gold, self.level = 0, 0, 0, 1
  self.bag, self.equip = {}, {}
  self.me = nil
  self.heroes, self.mobs, self.ground = {}, {}, {}
  self.target = 0
  self.next_chat = wz.now() + 20 + math.random() * 40
  self.next_invite = 0
  self.dead_since = nil
  self.detour, self.detour_until, self.forced_until = 0, 0, 0
  self.ignore = {}  -- monster id -> time until which it counts as out of reach
  self.last_progress_at, self.progress_pos = wz.now(), nil
  self.party = false
  return self
end

-- ---- logging in -------------------------------------------------------------------------------

function Bot:login()
  local o = self.opts
  local ok, err = wz.connect(o.url)
  if not ok then error("cannot connect to " .. o.url .. ": " .. tostring(err), 0) end
  if o.account ~= "" then
    wz.send("c_login", o.account, wz.secret(o.account))
    if not wz.wait_for("heroes", 10) then self:fail_login("no hero list") end
    local name = o.name
    for _, e in ipairs(wz.events()) do
      if e.t == "heroes" and name == "" and e.list and e.list[1] then
        name = e.list[1].name or ""
      end
    end
    if name == "" then name = o.account end
    o.name = name
    wz.send("c_play", name, o.cls, "", { cape = 0, helm = true })
  else
    wz.send("c_join", o.name, o.cls, "", wz.secret(o.name))
  end
  if not wz.wait_for("welcome", 10) then self:fail_login("no welcome") end
  local id, data = wz.welcome()
  self.my_id, self.welcome = id, data
  self.cls, self.sec = data.cls, data.sec or ""
  self.bar = wz.skill_bar(self.cls, self.sec, data.swaps or {})
  wz.set_tag("bot " .. data.name)
  wz.log(string.format("entered as %s (%s) at %.1f, %.1f", data.name, self.cls, data.x, data.z))
end

function Bot:fail_login(what)
  for _, e in ipairs(wz.events()) do
    if e.t == "error" then error("login refused: " .. tostring(e.text), 0) end
  end
  error("login failed: " .. what, 0)
end

-- ---- what the server says ---------------------------------------------------------------------

function Bot:read_events()
  for _, e in ipairs(wz.events()) do
    local t = e.t
    if t == "inv" then
      self.bag, self.equip, self.gold = e.bag or {}, e.equip or {}, e.gold or self.gold
      self:equip_better()
    elseif t == "loot" then
      self.kills = self.kills + 1
    elseif t == "pickup" then
      self.items = self.items + 1
    elseif t == "levelup" and e.pid == self.my_id then
      self.level = e.level
      wz.log("level " .. tostring(e.level))
    elseif t == "invite" then
      -- A person answers an invitation from someone it plays with; the bot says yes.
      wz.send("c_party", "accept", "")
    elseif t == "error" then
      if e.text ~= self.last_error then wz.log("error: " .. tostring(e.text)) end
      self.last_error = e.text
    elseif t == "chat" and e.from == "" and (e.party or tostring(e.text):find(self.welcome.name, 1, true))
        and not tostring(e.text):find("hat Lindquell betreten", 1, true) then
      -- System lines about this hero or its party: invitations, joining, victories, defeats.
      wz.log("chat: " .. tostring(e.text))
    elseif t == "rune" then
      wz.log("notice: " .. tostring(e.text))
    elseif t == "dialog" then
      self.last_dialog = e.title
      wz.log("dialog: " .. tostring(e.title))
    end
  end
end

function Bot:read_snapshot()
  local s = wz.snapshot()
  if not s then return end
  local me = s[SNAP.own]
  if not me then return end
  self.me = me
  self.level = me.level or self.level
  self.heroes, self.mobs = s[SNAP.heroes] or {}, s[SNAP.monsters] or {}
  self.ground = s[SNAP.ground] or {}
  self.party = me.party ~= nil and #me.party > 0
end

-- ---- walking ----------------------------------------------------------------------------------

-- One step toward (tx, tz), at walking pace, steering around what blocks the straight line.
-- Returns the distance still to go.
function Bot:step_toward(tx, tz, stop_at)
  local x, z = wz.pos()
  local d = dist(x, z, tx, tz)
  stop_at = stop_at or 0.5
  if d <= stop_at then return d end
  local step = math.min(WALK * DT, d - stop_at * 0.5)
  local base = math.atan(tx - x, tz - z)
  local now = wz.now()
  local best
  if now < self.forced_until then
    -- Stuck a moment ago: follow the side way while it leads anywhere.
    local yaw = base + self.detour
    local nx, nz = wz.resolve(x + math.sin(yaw) * step, z + math.cos(yaw) * step)
    if dist(x, z, nx, nz) > step * 0.5 then best = { nx, nz } end
  end
  if not best then
    -- The straight line first, then ever wider turns; a recent detour is tried first so the
    -- bot does not wobble at an obstacle's edge.
    local tries = { 0, 0.45, -0.45, 0.9, -0.9, 1.35, -1.35, 1.8, -1.8 }
    if now < self.detour_until then table.insert(tries, 1, self.detour) end
    local best_gain, best_angle = -math.huge, 0
    for _, a in ipairs(tries) do
      local yaw = base + a
      local nx, nz = wz.resolve(x + math.sin(yaw) * step, z + math.cos(yaw) * step)
      local moved = dist(x, z, nx, nz)
      local gain = d - dist(nx, nz, tx, tz)
      if moved > step * 0.6 and gain > step * 0.25 then
        best, best_angle = { nx, nz }, a
        break
      end
      if gain > best_gain then best, best_gain, best_angle = { nx, nz }, gain, a end
    end
    if best_angle ~= 0 then self.detour, self.detour_until = best_angle, now + 1.0 end
  end
  -- No real progress for a while: take a side way for a moment.
  if not self.progress_pos or dist(self.progress_pos[1], self.progress_pos[2], x, z) > 2 then
    self.progress_pos, self.last_progress_at = { x, z }, now
  elseif now - self.last_progress_at > 2.0 then
    self.detour = (math.random() < 0.5 and -1 or 1) * (1.3 + math.random() * 0.8)
    self.forced_until = now + 1.2 + math.random()
    self.progress_pos, self.last_progress_at = { x, z }, now
    self.stuck_count = (self.stuck_count or 0) + 1
  end
  wz.move(best[1], best[2])
  return d
end

-- ---- fighting ---------------------------------------------------------------------------------

function Bot:nearest_mob(prefer_type)
  local x, z = wz.pos()
  local best, best_d, best_pref = nil, math.huge, false
  for _, m in ipairs(self.mobs) do
    local info = wz.mob_info(m[MOB.type])
    if not (info and info.static) and m[MOB.hp] > 0 and (self.ignore[m[MOB.id]] or 0) < wz.now() then
      local d = dist(x, z, m[MOB.x], m[MOB.z])
      -- its quest type, or one already fighting
      local pref = (m[MOB.type] == prefer_type) or m[MOB.has_target]
      if d <= CHASE_RADIUS and ((pref and not best_pref) or (pref == best_pref and d < best_d)) then
        best, best_d, best_pref = m, d, pref
      end
    end
  end
  return best, best_d
end

-- The bar index of the best skill to use now against a target at distance d, or nil.
function Bot:pick_skill(d, hp_frac)
  local me = self.me
  local cds = me.cds or {}
  local choice, choice_dmg = nil, -1
  for i, sk in ipairs(self.bar) do
    local ready = (cds[i] or 0) <= 0 and (me.mp or 0) >= (sk.mp or 0)
    if ready then
      local kind = sk.kind
      if kind == "heal" or kind == "leap_back" then
        if hp_frac < 0.45 then return i - 1 end
      elseif kind == "buff" then
        if hp_frac < 0.8 and d < 6 then return i - 1 end
      elseif kind == "aoe_self" then
        if d <= (sk.radius or 0) + 0.6 and (sk.dmg or 0) > choice_dmg then
          choice, choice_dmg = i - 1, sk.dmg or 0
        end
      elseif d <= (sk.range or 0) + 0.9 and (sk.dmg or 0) > choice_dmg then
        choice, choice_dmg = i - 1, sk.dmg or 0
      end
    end
  end
  return choice
end

-- The reach to keep from a target: the longest ready targeted skill, else the shortest one.
function Bot:fight_reach()
  local reach, shortest = 0, math.huge
  local cds = self.me.cds or {}
  for i, sk in ipairs(self.bar) do
    if sk.range then
      shortest = math.min(shortest, sk.range)
      if (cds[i] or 0) <= 0 and (self.me.mp or 0) >= (sk.mp or 0) then
        reach = math.max(reach, sk.range)
      end
    end
  end
  if reach == 0 then reach = (shortest < math.huge) and shortest or 2 end
  return math.max(1.5, reach - 0.6)
end

function Bot:fight(tx, tz, target_id)
  local x, z = wz.pos()
  local d = dist(x, z, tx, tz)
  local hp_frac = (self.me.hp or 1) / math.max(1, self.me.maxhp or 1)
  local reach = self:fight_reach()
  if d > reach then self:step_toward(tx, tz, reach) end
  x, z = wz.pos()
  d = dist(x, z, tx, tz)
  local slot = self:pick_skill(d, hp_frac)
  if slot then
    -- Face the target before a targeted skill, as the server checks.
    wz.move(x, z, math.atan(tx - x, tz - z))
    wz.send("c_skill", slot, target_id)
  end
end

-- ---- loot and gear ----------------------------------------------------------------------------

local function item_score(item)
  if not item or not item.base then return -1 end
  local s = wz.item_stats(item)
  local extra = 0
  for _, v in pairs(item.ex or {}) do extra = extra + v end
  return s.atk * 3 + s.hp * 0.5 + s.mp * 0.4 + extra * 2 + (item.r or 0) + (item.lvl or 0) * 0.1
end

function Bot:equip_better()
  local best = {}
  for _, item in ipairs(self.bag) do
    local info = wz.item_info(item, self.cls)
    if not info.rune and info.can_equip and info.slot ~= "" then
      local cur = best[info.slot] or self.equip[info.slot]
      if item_score(item) > item_score(cur) then best[info.slot] = item end
    end
  end
  for slot, item in pairs(best) do
    if item ~= self.equip[slot] then
      wz.log("equips " .. wz.item_info(item).name)
      wz.send("c_equip", item.id)
    end
  end
end

function Bot:nearest_loot()
  local x, z = wz.pos()
  local best, best_d = nil, LOOT_RADIUS
  if #self.bag >= 30 then return nil end
  for _, g in ipairs(self.ground) do
    local d = dist(x, z, g[GROUND.x], g[GROUND.z])
    if d < best_d then best, best_d = g, d end
  end
  return best
end

-- ---- the quest chain --------------------------------------------------------------------------

-- Where the quest wants the bot now: ("talk", x, z) at a giver, or ("hunt", type).
function Bot:quest_goal()
  local me = self.me
  local q = me.quest or {}
  local giver = me.qgiver or ""
  if giver ~= "" and (me.qready or (q.need and q.count and q.count >= q.need)) then
    local gx, gz = wz.place(giver)
    if gx then return "talk", gx, gz end
  end
  if q.type then return "hunt", q.type end
  return "hunt", wz.mob_for_level(self.level)
end

-- ---- one step of play -------------------------------------------------------------------------

function Bot:play_step()
  local me = self.me
  if not me then return end
  if me.dead then
    self.dead_since = self.dead_since or wz.now()
    if wz.now() - self.dead_since > 2 then
      wz.send("c_respawn")
      self.dead_since = wz.now()
    end
    return
  end
  self.dead_since = nil
  local now = wz.now()
  if now >= self.next_chat then
    wz.send("c_chat", CHAT_LINES[math.random(#CHAT_LINES)])
    self.next_chat = now + 45 + math.random() * 60
  end
  local o = self.opts
  if o.invite ~= "" and not self.party and now >= self.next_invite then
    wz.send("c_party", "invite", o.invite)
    self.next_invite = now + 10
  end
  if o.idle then return end
  if o.duel ~= "" then return self:duel_step() end

  -- Monsters that already fight the bot come first; then loot; then the quest.
  local kind, a, b = self:quest_goal()
  local m = self:nearest_mob(kind == "hunt" and a or nil)
  if m and (m[MOB.has_target] or kind == "hunt") then
    if self.target ~= m[MOB.id] then self.target, self.stuck_count = m[MOB.id], 0 end
    if (self.stuck_count or 0) >= 3 then
      -- Three times stuck on the way to it: somewhere it cannot be reached from here.
      self.ignore[m[MOB.id]] = now + 30
      self.target = 0
    else
      return self:fight(m[MOB.x], m[MOB.z], m[MOB.id])
    end
  end
  local g = self:nearest_loot()
  if g then return self:step_toward(g[GROUND.x], g[GROUND.z], 0.8) end
  if kind == "talk" then
    -- Close up: the nearest spot within reach is the one that answers.
    if self:step_toward(a, b, 1.0) <= 1.8 then
      if now >= (self.next_talk or 0) then
        wz.send("c_interact")
        self.next_talk = now + 1.5
      end
    end
    return
  end
  -- Nothing in view: walk to where that monster lives, then look around there.
  local hx, hz = wz.hunt_place(a)
  if not hx then hx, hz = wz.place("spawn") end
  local x, z = wz.pos()
  if not self.wander or dist(x, z, self.wander[1], self.wander[2]) < 2 or
      dist(self.wander[1], self.wander[2], hx, hz) > 30 then
    local ang = math.random() * 2 * math.pi
    local r = 6 + math.random() * 14
    self.wander = { hx + math.sin(ang) * r, hz + math.cos(ang) * r }
  end
  self:step_toward(self.wander[1], self.wander[2], 1)
end

-- The duel: walk into the arena, wait for the named hero there, and fight him.
function Bot:duel_step()
  local ax, az = wz.place("arena")
  local x, z = wz.pos()
  local foe
  for _, h in ipairs(self.heroes) do
    if h[HERO.id] ~= self.my_id and string.lower(h[HERO.name]) == string.lower(self.opts.duel) then
      foe = h
    end
  end
  if not wz.in_arena(x, z) or dist(x, z, ax, az) > wz.ARENA_RADIUS - 3 then
    self:step_toward(ax, az, 2)
    return
  end
  if foe and not foe[HERO.dead] and wz.in_arena(foe[HERO.x], foe[HERO.z]) then
    self:fight(foe[HERO.x], foe[HERO.z], foe[HERO.id])
  end
end

function Bot:summary()
  return string.format("summary: kills %d, level %d, gold %d, items %d", self.kills, self.level,
    self.gold, self.items)
end

-- ---- entry ------------------------------------------------------------------------------------

function run(url, cls, secs, name, idle, invite, account, duel)
  math.randomseed(os.time() ~ math.floor(wz.now() * 1e6))
  if name == "" and account == "" then name = string.format("Bot%04d", math.random(0, 9999)) end
  local bot = new_bot({ url = url, cls = cls, name = name, idle = idle, invite = invite,
    account = account, duel = duel })
  bot:login()
  local stop_at = wz.now() + secs
  while wz.now() < stop_at and not wz.stopping() do
    wz.wait(DT)
    if not wz.online() then
      wz.log("connection lost: " .. tostring(wz.status().error))
      wz.log(bot:summary())
      return 1
    end
    bot:read_events()
    bot:read_snapshot()
    bot:play_step()
  end
  wz.log(bot:summary())
  wz.close()
  return 0
end
