// The shadow map: depth as the light sees it. The cut of the object on the print bed is
// set here, on the vertex stage, like the mesh programs' per-mesh values (mesh.vert).
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
#ifdef CLIP
uniform float uClipOffset;
uniform mat4 uClipFrame;  // world to the clipping frame
out float vCut;  // how far below the cut
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef CLIP
  vCut = uClipOffset - (uClipFrame * vec4(world.xyz, 1.0)).z;
#endif
  gl_Position = uLightViewProjection * world;
}
