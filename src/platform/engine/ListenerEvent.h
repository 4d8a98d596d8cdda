#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace sh {

// An event holding zero-argument listeners, called synchronously in the order added.
class ListenerEvent {
 public:
  using Listener = std::function<void()>;

  // Adds a listener at the end; returns its id for RemoveListener.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  // Removes the listener with this id; unknown ids are ignored.
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  // Calls every listener present when the call begins. A listener added during the
  // call is not called by it; a listener removed during the call is skipped.
  void Invoke() {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      if (IsPresent(e.id)) e.fn();
    }
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  bool IsPresent(int id) const {
    for (const Entry& e : listeners_)
      if (e.id == id) return true;
    return false;
  }
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace sh
