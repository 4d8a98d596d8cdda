#pragma once

namespace sh {

class SceneObject;

// The three moving parts of one printer's head. The controller writes each one's whole
// local position along its own axis only; their parent frames place them in the printer.
struct PrinterAxesObjects {
  SceneObject* XAxisObject = nullptr;
  SceneObject* YAxisObject = nullptr;
  SceneObject* ZAxisObject = nullptr;
};

}  // namespace sh
