-- Audio clips, sources and the listener from scripts (the mixed output
-- itself is checked by the audio suite).
local check = require("check")

-- A WAV of 0.3 s at 8 kHz, mono, 16-bit, little-endian fields.
local function le(n, size)
  local out = {}
  for i = 1, size do
    out[i] = string.char(n % 256)
    n = math.floor(n / 256)
  end
  return table.concat(out)
end
local frames = 2400
local data = string.rep(le(8000, 2), frames)
local bytes = "RIFF" .. le(36 + #data, 4) .. "WAVEfmt " .. le(16, 4) .. le(1, 2) .. le(1, 2) .. le(8000, 4)
  .. le(16000, 4) .. le(2, 2) .. le(16, 2) .. "data" .. le(#data, 4) .. data

local clip = AudioClip.FromBytes("tone", bytes)
check.equal(clip.name, "tone", "clip name")
check.that(math.abs(clip.length - 0.3) < 0.02, "a WAV clip of 0.3 s, got " .. clip.length)
check.that(clip.frequency > 0 and clip.samples > 0, "decoded into the output format")
check.raises(function() AudioClip.FromBytes("notes", "just some text") end, "not a WAV or OGG clip",
  "text is not audio")
check.raises(function() AudioClip.FromBytes("half", bytes:sub(1, 40)) end, "'half'", "a cut clip names itself")

local ears = GameObject.New("Ears")
ears:AddComponent("AudioListener")
local speaker = GameObject.New("Speaker")
local source = speaker:AddComponent("AudioSource")
check.raises(function() source:Play() end, "no clip", "playing nothing")
check.raises(function() source:PlayOneShot(nil) end, "no clip", "a one-shot of nothing")
source.clip = clip
source.loop = true
source.spatialBlend = 1
source.minDistance = 1
source.rolloffMode = AudioRolloffMode.Linear
source.maxDistance = 10
speaker.position = { x = 5.5, y = 0, z = 0 }
source:Play()
check.that(source.isPlaying, "playing")
check.raises(function() source.rolloffMode = 5 end, "no rolloff mode 5", "an unknown rolloff mode")

AudioListener.volume = 3
check.equal(AudioListener.volume, 1, "the master volume stays within 0..1")
check.equal(AudioListener.driver, "dummy", "headless runs mix into the dummy driver")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  -- Linear roll-off from 1 to 10: at 5.5 half is left; to the listener's right.
  check.that(math.abs(source.effectiveVolume - 0.5) < 1e-3, "half volume at mid-range, got " .. source.effectiveVolume)
  check.that(source.panStereo > 0.99, "panned right")
  speaker.position = { x = 0, y = 0, z = 20 }
  WaitForFrames(1)
  check.equal(source.effectiveVolume, 0, "silent beyond maxDistance")
  source:Pause()
  check.that(not source.isPlaying, "paused")
  source:UnPause()
  check.that(source.isPlaying, "resumed")
  source:Stop()
  check.that(not source.isPlaying, "stopped")
  source:PlayOneShot(clip, 0.5)
  check.done()
end)
