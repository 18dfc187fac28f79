-- Particle systems, their emission module, the renderers' probe settings and
-- the effect components as scripts use them, with frames running.
local check = require("check")

local fx = GameObject.New("Fx")
local ps = fx:AddComponent("ParticleSystem")
local renderer = fx:AddComponent("ParticleSystemRenderer")
check.that(ps ~= nil and renderer ~= nil, "particle components are added by name")
ps.playOnAwake = false
ps.startLifetime = 10
ps.startDelay = 0.5
local emission = ps.emission
emission.rateOverTime = 0
emission:AddBurst(0, 6)
check.equal(ps.emission.burstCount, 1, "the module writes through to the system")
ps:Play()

-- Renderer settings by enum.
renderer.lightProbeUsage = LightProbeUsage.Off
check.equal(renderer.lightProbeUsage, LightProbeUsage.Off, "light probe usage")
check.equal(renderer.reflectionProbeUsage, ReflectionProbeUsage.BlendProbes, "reflection probe usage default")

-- The effect components.
local delay = fx:AddComponent("ParticleDelay")
delay.ChangeDelayTime = 0.25
delay.Set = true
local helper = fx:AddComponent("RendererSetHelper")
helper.ReflectionProbeUsage = ReflectionProbeUsage.Simple
helper.Set = true
local tag = fx:AddComponent("CustomTag")
tag.Tag = "boss"
local fly = fx:AddComponent("FlyPointData")
fly.AnimaSequence = { "fly", "hit" }
check.equal(#fly.AnimaSequence, 2, "a list of texts")
fx:AddComponent("EffectTime").Duation = 1.5
check.that(fx:AddComponent("ParticalOrderInLayer") ~= nil, "ParticalOrderInLayer")

local frames = 0
function Update()
  frames = frames + 1
  if frames == 2 then
    check.equal(delay.Set, false, "the delay is applied in the first frame")
    check.that(math.abs(ps.startDelay - 0.75) < 1e-5, "start delay shifted once: " .. ps.startDelay)
    check.equal(renderer.reflectionProbeUsage, ReflectionProbeUsage.Simple, "the helper set the renderer")
    check.equal(ps.particleCount, 0, "nothing before the delay")
  elseif frames == 60 then
    check.equal(ps.particleCount, 6, "the burst after the delay")
    check.equal(ps.startDelay, 0.75, "and not shifted again")
    GameObject.Destroy(fx)
  elseif frames == 62 then
    check.raises(function() return emission.rateOverTime end, "destroyed", "a kept module of a destroyed system")
    check.done()
  end
end
