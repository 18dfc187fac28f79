-- Cameras, lights, renderers, materials and the render settings from scripts.
local check = require("check")

local function near(actual, expected, message, tolerance)
  if math.abs(actual - expected) > (tolerance or 1e-3) then
    check.fail(message .. ": expected " .. expected .. ", got " .. actual)
  end
end

-- Camera: the tagged one is main; the projections invert each other.
local camNode = GameObject.New("Main Camera")
camNode.tag = "MainCamera"
camNode.position = { x = 0, y = 1, z = -10 }
local cam = camNode:AddComponent("Camera")
check.that(Camera.main == cam, "Camera.main is the tagged camera")
cam.fieldOfView = 60
local centre = cam:WorldToScreenPoint({ x = 0, y = 1, z = 0 })
near(centre.x, Screen.width / 2, "a point ahead is at the screen centre (x)")
near(centre.y, Screen.height / 2, "a point ahead is at the screen centre (y)")
near(centre.z, 10, "screen z is the distance in front")
local back = cam:ScreenToWorldPoint({ x = 100, y = 50, z = 7 })
local again = cam:WorldToScreenPoint(back)
near(again.x, 100, "screen to world and back (x)", 1e-2)
near(again.y, 50, "screen to world and back (y)", 1e-2)
local ray = cam:ScreenPointToRay({ x = Screen.width / 2, y = Screen.height / 2, z = 0 })
near(ray.direction.z, 1, "the centre ray looks ahead")
near(ray.origin.z, -10 + cam.nearClipPlane, "the ray starts on the near plane")
local hit = ray:GetPoint(10 - cam.nearClipPlane)
near(hit.y, 1, "a point along the ray")
local corner = cam:ScreenPointToRay({ x = 0, y = 0, z = 0 })
check.that(corner.direction.x < 0 and corner.direction.y < 0, "the bottom-left ray leans down and left")

cam.orthographic = true
cam.orthographicSize = 5
near(cam:WorldToScreenPoint({ x = 0, y = 6, z = 0 }).y, Screen.height, "the ortho size is half the view height")
near(cam:ScreenPointToRay({ x = 0, y = 0, z = 0 }).direction.z, 1, "ortho rays are parallel to the view")
cam.orthographic = false

cam.backgroundColor = { r = 1, g = 0.5, b = 0, a = 1 }
near(cam.backgroundColor.g, 128 / 255, "the background is stored as bytes", 1e-3)
cam.cullingMask = 1
check.equal(cam.cullingMask, 1, "culling mask")
cam.depth = 3
check.equal(Camera.allCameras[1], cam, "allCameras lists the camera")
check.raises(function() cam:WorldToScreenPoint("here") end, "Camera.WorldToScreenPoint", "a text is no point")
cam.cullingMask = -1

-- Lights.
local sun = GameObject.New("Sun"):AddComponent("Light")
check.equal(sun.type, LightType.Directional, "lights are directional unless told")
sun.type = LightType.Point
sun.range = 4
sun.intensity = 2
sun.color = { r = 1, g = 0.8, b = 0.6, a = 1 }
check.equal(sun.range, 4, "range")
check.raises(function() sun.type = 9 end, "no light type 9", "an unknown light type")

-- Renderers, filters, meshes, bounds.
local cube = GameObject.CreatePrimitive(PrimitiveType.Cube)
local renderer = cube:GetComponent("MeshRenderer")
local filter = cube:GetComponent("MeshFilter")
check.that(renderer ~= nil and filter ~= nil, "a primitive has a filter and a renderer")
check.equal(filter.mesh.vertexCount, 24, "a cube has four corners per face")
check.equal(#filter.mesh.normals, 24, "with normals")
cube.localScale = { x = 2, y = 2, z = 2 }
cube.position = { x = 5, y = 0, z = 0 }
local b = renderer.bounds
near(b.size.x, 2, "bounds follow the scale")
near(b.center.x, 5, "bounds follow the position")
check.that(b:Contains({ x = 5.9, y = 0, z = 0 }) and not b:Contains({ x = 6.1, y = 0, z = 0 }), "Contains")
check.equal(#renderer.materials, 1, "one material")
check.raises(function() renderer.materials = { renderer.material, renderer.material } end, "one material",
  "two materials are refused")
renderer.sortingLayerName = "Foreground"
renderer.sortingOrder = 4
check.equal(renderer.sortingLayerID, 2, "the layer's place in the list")
check.raises(function() GameObject.CreatePrimitive(PrimitiveType.Sphere) end, "only Cube, Plane and Quad",
  "a primitive we cannot build")

local mesh = Mesh.New()
mesh.vertices = { { x = 0, y = 0, z = 0 }, { x = 0, y = 1, z = 0 }, { x = 1, y = 0, z = 0 } }
mesh.triangles = { 0, 1, 2 }
mesh:RecalculateNormals()
near(mesh.normals[1].z, -1, "a clockwise triangle faces -z")
filter.mesh = mesh
check.equal(renderer.bounds.size.z, 0, "the renderer draws the filter's new mesh")

-- Materials and shaders.
check.equal(Shader.Find("Standard").name, "Standard", "Shader.Find")
check.that(Shader.Find("No/Such") == nil, "an unknown shader is nil")
check.raises(function() Material.New("No/Such") end, "no shader named 'No/Such'", "a material needs a real shader")
local m = Material.New("Unlit/Color")
m.color = { r = 0.25, g = 0.5, b = 1, a = 1 }
near(m:GetColor("_Color").g, 0.5, "color is _Color")
m:SetFloat("_Glow", 3)
check.equal(m:GetFloat("_Glow"), 3, "floats")
check.that(m:HasProperty("_Glow") and not m:HasProperty("_Nothing"), "HasProperty")
m:EnableKeyword("FOG_ON")
check.that(m:IsKeywordEnabled("FOG_ON"), "keywords")
m:DisableKeyword("FOG_ON")
check.that(not m:IsKeywordEnabled("FOG_ON"), "keyword off")
m.shader = Shader.Find("Standard")
check.equal(m.renderQueue, 2000, "the shader sets the queue")
renderer.material = m
check.equal(renderer.sharedMaterial, m, "sharedMaterial is the material")

-- Settings.
RenderSettings.ambientLight = { r = 0.1, g = 0.2, b = 0.3, a = 1 }
near(RenderSettings.ambientLight.b, 0.3, "ambient light")
RenderSettings.fog = true
RenderSettings.fogMode = FogMode.Linear
RenderSettings.fogEndDistance = 40
check.equal(RenderSettings.fogEndDistance, 40, "fog end")
check.raises(function() RenderSettings.fogMode = 7 end, "no fog mode 7", "an unknown fog mode")
local names = QualitySettings.names
check.equal(#names, 3, "three quality levels")
QualitySettings.SetQualityLevel(0)
check.equal(QualitySettings.pixelLightCount, 0, "the lowest level lights no point lights")
QualitySettings.SetQualityLevel(99)
check.equal(QualitySettings.GetQualityLevel(), #names - 1, "levels clamp to the highest")
check.equal(QualitySettings.shadows, 0, "no level casts shadows")

-- A frame draws all of it without complaint.
AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)
  check.done()
end)
