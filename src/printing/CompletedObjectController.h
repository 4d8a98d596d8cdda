#pragma once
#include <cstdint>

#include "platform/engine/Component.h"

namespace sh {

class PrinterController;
class Scene;
class SceneObject;

// On every finished object: it remembers the printer that made it and sells itself.
class CompletedObjectController : public Component {
 public:
  PrinterController* printerParent = nullptr;

  void SetParentPrinter(PrinterController* value) { printerParent = value; }
  void ResetPrinter();
  // Credits the sale: the price of the entry its printer holds, times the income factor of
  // "Profit", plus 5 % per "Filament Type" level.
  void OnObjectFinished();
  static double SaleAmount(double price, double incomeFactor, int filamentLevel);

  // Distinguishes this object from any later one that the allocator puts at the same address,
  // so a sale that waited can tell whether its object is still the one it saw land.
  uint64_t Serial() const { return serial_; }
  bool Sold() const { return sold_; }
  // What the sale credited; 0 before it.
  double SoldFor() const { return soldFor_; }

  void Awake() override;

 private:
  uint64_t serial_ = 0;
  bool sold_ = false;
  double soldFor_ = 0;
};

// Finds a finished object again after a wait, or tells that it is gone: the object must still
// be alive and carry the same controller serial, so a new object at a reused address is not
// mistaken for it.
class FinishedObjectRef {
 public:
  FinishedObjectRef() = default;
  explicit FinishedObjectRef(SceneObject& object);
  // The object's controller while the object lives and is still the one this was made from.
  CompletedObjectController* Get(const Scene& scene) const;

 private:
  SceneObject* object_ = nullptr;
  uint64_t serial_ = 0;
};

}  // namespace sh
