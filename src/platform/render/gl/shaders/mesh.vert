// Every mesh material: world position and normal for lighting, the shadow map position.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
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
#ifdef SHADOWS
  // Looking the shadow up a little off the surface keeps flat faces free of acne.
  vLight = (uLightViewProjection * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#endif
  gl_Position = uViewProjection * world;
}
