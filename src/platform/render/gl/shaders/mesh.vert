// Every mesh material: world position and normal for lighting, the shadow map position.
// What differs from mesh to mesh (its colour, the print's cut) is set here, on the vertex
// stage, and handed on: a software rasteriser keeps a copy of the fragment stage's state
// for every change of it between draws, so its uniforms change only once a frame.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;  // rgb linear for lit materials, alpha as given
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
#ifdef CLIP
uniform vec4 uInteriorColor;
uniform float uClipOffset;
uniform mat4 uClipFrame;  // world to the clipping frame
out float vCut;  // how far below the cut, along z of the clipping frame: affine in the world
flat out vec4 vInteriorColor;
flat out vec3 vCap;       // the cut's face, facing along the frame's z, in the world
#endif
#ifdef SHADOWS
uniform mat4 uLightViewProjection;  // world to the shadow map's [0,1] cube
uniform float uShadowNormalOffset;
out vec3 vLight;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = uNormalMatrix * aNormal;
  n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  vWorld = world.xyz;
  vNormal = n;
  vColor = uColor;
#ifdef CLIP
  vCut = uClipOffset - (uClipFrame * vec4(world.xyz, 1.0)).z;
  vInteriorColor = uInteriorColor;
  vCap = normalize(vec3(uClipFrame[0][2], uClipFrame[1][2], uClipFrame[2][2]));
#endif
#ifdef SHADOWS
  // Looking the shadow up a little off the surface keeps flat faces free of acne.
  vLight = (uLightViewProjection * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#endif
  gl_Position = uViewProjection * world;
}
