#pragma once

// Our own generator and distributions: the same seed gives the same numbers with any standard
// library (std:: distributions differ between implementations).

#include <cmath>
#include <cstdint>

namespace hwmodel {

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

    // splitmix64
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1) with 53 bits.
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // [0, n)
    std::uint64_t Below(std::uint64_t n) { return n ? Next() % n : 0; }
    bool Chance(double p) { return Uniform() < p; }
    // Normal by Box–Muller, one value per call.
    double Normal(double mean = 0, double sd = 1) {
        double u1 = Uniform();
        double u2 = Uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

  private:
    std::uint64_t state_;
};

}  // namespace hwmodel
