-- Drives a headless Ardour session (Dummy backend) with the plug-in on a MIDI track.
--
--   ardour7-lua ardour_session.lua <mode> <session-dir> [name] [parameter-count|-] [format] [breath-cc]
--
-- mode "load":   the plug-in loads as the track's instrument, its parameters are listed and
--                checked, the transport rolls while a note and a breath ramp play, the output
--                stays finite, and the session is saved, reopened and found intact.
-- mode "breath": a held note under a breath controller ramp 0 -> 127 -> 0; the master level
--                must follow the breath (silent at 0, rising with it, silent again at the end).
-- format is "vst3" (default) or "lv2"; with another synth the harness itself can be checked.

local mode = arg[1] or "load"
local dir = assert(arg[2], "session folder missing")
local name = arg[3] or "ORK8810"
local expected = tonumber(arg[4] or "")
local format = (arg[5] == "lv2") and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local breathCC = tonumber(arg[6] or "") or 2
local rate = 48000
local failures = 0

local function fail(msg)
  failures = failures + 1
  print("FAIL: " .. msg)
end

local function check(ok, msg)
  if not ok then fail(msg) end
  return ok
end

local function finite(v)
  return v == v and v ~= math.huge
end

local function db(v)
  return string.format("%7.1f dBFS", v)
end

AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:current_backend_name() == "Dummy", "the Dummy backend is not available")
assert(create_session(dir, "ork", rate), "cannot create a session in " .. dir)

local info = ARDOUR.LuaAPI.new_plugin_info(name, format)
assert(not info:isnil(), "Ardour does not know a plug-in called " .. name)

local tracks = Session:new_midi_track(
  ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
  true, info, nil, nil, 1, "Wind", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "no MIDI track was created")
local track = tracks:front()

local function instrument()
  local proc = track:the_instrument()
  assert(not proc:isnil(), "the track has no instrument")
  local insert = proc:to_insert()
  assert(not insert:isnil(), "the instrument is not a plug-in insert")
  return proc, insert, insert:plugin(0)
end

local proc, insert, plug = instrument()
print(string.format("loaded \"%s\" (type %d) by \"%s\"", plug:name(), plug:get_info().type, plug:maker()))
check(plug:name() == name, "the instrument is called " .. plug:name())

local function send(status, data1, data2)
  local parser = ARDOUR.RawMidiParser()
  parser:process_byte(status)
  parser:process_byte(data1)
  assert(parser:process_byte(data2), "incomplete MIDI message")
  return insert:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
end

-- Highest master peak over the next `seconds`, in dBFS.
local function level(seconds)
  local meter = Session:master_out():peak_meter()
  meter:reset_max()
  sleep(seconds)
  return math.max(meter:meter_level(0, ARDOUR.MeterType.MeterMaxPeak),
                  meter:meter_level(1, ARDOUR.MeterType.MeterMaxPeak))
end

local function controls()
  local list = {}
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_control(j) and plug:parameter_is_input(j) then
      local _, t = plug:get_parameter_descriptor(j, ARDOUR.ParameterDescriptor())
      list[#list + 1] = { index = j, label = plug:parameter_label(j), desc = t[2] }
    end
  end
  return list
end

if mode == "load" then
  local params = controls()
  print(string.format("parameters: %d", #params))
  for _, p in ipairs(params) do
    local d = p.desc
    print(string.format("  %3d  %-32s [%g, %g] default %g", p.index, p.label, d.lower, d.upper, d.normal))
    check(p.label ~= "", "parameter " .. p.index .. " has no name")
    check(d.lower < d.upper, p.label .. ": empty range")
    check(d.normal >= d.lower and d.normal <= d.upper, p.label .. ": default outside its range")
  end
  if expected then
    check(#params == expected, string.format("expected %d parameters, Ardour sees %d", expected, #params))
  end

  -- Values the host writes must read back; the bypass belongs to the host's own switch. Each
  -- value is one the plug-in holds exactly, so that it must come back unchanged from the saved
  -- session: a point of the grid of a stepped parameter, and the top end of one that the host
  -- sees as continuous (the plug-in may still keep it in whole steps it does not announce).
  local written = {}
  for _, p in ipairs(params) do
    if p.label ~= "Bypass" then
      local d = p.desc
      local v = d.upper
      if not d.toggled and d.rangesteps and d.rangesteps > 1 then
        local k = math.floor((d.rangesteps - 1) * 0.75 + 0.5)
        v = d.lower + (d.upper - d.lower) * k / (d.rangesteps - 1)
      end
      if d.integer_step or d.enumeration then v = math.floor(v + 0.5) end
      ARDOUR.LuaAPI.set_processor_param(proc, p.index, v)
      written[p.index] = ARDOUR.LuaAPI.get_processor_param(proc, p.index, true)
    end
  end

  local start = Session:transport_sample()
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  check(send(0x90, 60, 100), "note on was not accepted")
  local peak = -math.huge
  for step = 0, 20 do
    check(send(0xB0, breathCC, math.floor(127 * (1 - math.abs(step - 10) / 10) + 0.5)), "breath was not accepted")
    local l = level(0.05)
    check(finite(l) or l == -math.huge, "non-finite output level")
    peak = math.max(peak, l)
  end
  check(send(0x80, 60, 0), "note off was not accepted")
  sleep(0.2)
  local rolled = Session:transport_sample() - start
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep(0.2)
  print(string.format("rolled %d samples, master peak %s", rolled, db(peak)))
  check(rolled >= rate / 2, "the transport did not roll, so no blocks were processed")
  check(insert:active(), "the plug-in was deactivated while processing")

  -- The plug-in's state travels through the session file.
  assert(Session:save_state("", false, false, false, false, false) == 0, "the session could not be saved")
  -- The session dies with close_session(); no script reference may outlive it.
  proc, insert, plug, track, tracks, info = nil, nil, nil, nil, nil, nil
  collectgarbage()
  print("saved")
  close_session()
  print("closed")
  assert(load_session(dir, "ork"), "the saved session does not load")
  track = Session:route_by_name("Wind"):to_track()
  assert(not track:isnil(), "the reopened session lost the track")
  proc, insert, plug = instrument()
  check(plug:name() == name, "the reopened session holds " .. plug:name())
  for index, value in pairs(written) do
    local now = ARDOUR.LuaAPI.get_processor_param(proc, index, true)
    check(math.abs(now - value) <= 1e-4 * math.max(1, math.abs(value)),
          string.format("parameter %d was %g before saving, %g after reopening", index, value, now))
  end
  level(0.2)
  print("session saved and reopened")

elseif mode == "breath" then
  check(send(0x90, 60, 100), "note on was not accepted")
  send(0xB0, breathCC, 0)
  sleep(0.2)
  local quiet = level(0.2)
  print(string.format("breath   0 (note held): %s", db(quiet)))
  check(quiet < -80, "breath 0 is not silent")

  local steps = { 16, 32, 48, 64, 80, 96, 112, 127 }
  local levels = {}
  for i, b in ipairs(steps) do
    send(0xB0, breathCC, b)
    sleep(0.15)
    levels[i] = level(0.15)
    print(string.format("breath %3d: %s", b, db(levels[i])))
    check(finite(levels[i]) or levels[i] == -math.huge, "non-finite output level")
    if i > 1 then
      check(levels[i] >= levels[i - 1] - 1.0, string.format("level falls as breath rises to %d", b))
    end
  end
  check(levels[#levels] > -40, "full breath is too quiet")
  check(levels[#levels] >= levels[1] + 12, "level hardly follows breath")

  for i = #steps, 1, -1 do
    send(0xB0, breathCC, steps[i])
    sleep(0.05)
  end
  send(0xB0, breathCC, 0)
  sleep(0.3)
  local after = level(0.2)
  print(string.format("breath back to 0: %s", db(after)))
  check(after < -70, "the level does not fall when the breath stops")
  send(0x80, 60, 0)
else
  fail("unknown mode " .. mode)
end

if failures > 0 then
  error(string.format("%d check(s) failed", failures))
end
print("ardour check passed")
