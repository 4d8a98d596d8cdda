#pragma once
// Workshops for benchmarks, soaks and balance checks, set up directly on a running game.

namespace sh {
class GameManager;
namespace balance {

// Spawns printers up to `printers`, and with `late` puts every other upgrade at its maximum
// level (one-second prints, five-second sales, the highest profit).
void SetUpWorkshop(GameManager& game, int printers, bool late);

}  // namespace balance
}  // namespace sh
