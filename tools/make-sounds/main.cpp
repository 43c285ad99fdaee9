// make-sounds OUTDIR — writes the key sound sets "classic" (classic_click.wav, classic_ac.wav,
// classic_equals.wav) and "soft" (soft_click.wav, soft_ac.wav, soft_equals.wav) as 16-bit PCM
// mono 48 kHz WAV files. Every set comes from fixed recipes and its own fixed random seed, so
// running the tool again gives the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// One recipe: a noise transient for the attack plus decaying tones.
struct Tone {
    double hz;
    double level;
    double start;  // seconds
    double decay;  // seconds for the level to fall to 1/e
};

struct Recipe {
    std::string name;
    double seconds;
    double noiseLevel;
    double noiseDecay;  // seconds
    std::vector<Tone> tones;
};

// Uniform noise in [-1, 1] from the raw generator output: the standard fixes mt19937's sequence,
// but not the distributions', so those are not used.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : engine_(seed) {}
    double Next() { return engine_() / 4294967295.0 * 2.0 - 1.0; }

  private:
    std::mt19937 engine_;
};

std::vector<double> Synthesise(const Recipe& r, Noise& noise) {
    const int n = static_cast<int>(std::lround(r.seconds * kRate));
    std::vector<double> out(n, 0.0);
    double previousNoise = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // First difference of white noise: a bright, hiss-free tick.
        const double white = noise.Next();
        const double bright = (white - previousNoise) * 0.5;
        previousNoise = white;
        double s = r.noiseLevel * bright * std::exp(-t / r.noiseDecay);
        for (const Tone& tone : r.tones) {
            if (t < tone.start) continue;
            const double local = t - tone.start;
            const double attack = std::min(1.0, local / 0.0005);  // 0.5 ms, no pop
            s += tone.level * attack * std::exp(-local / tone.decay) *
                 std::sin(2 * kPi * tone.hz * local);
        }
        out[i] = s;
    }
    // The last 2 ms fade to silence so the sound never ends on a step.
    const int fade = std::min(n, kRate / 500);
    for (int i = 0; i < fade; ++i) out[n - 1 - i] *= static_cast<double>(i) / fade;
    return out;
}

void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EncodeWav(const std::vector<double>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string w;
    w += "RIFF";
    PutLe(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);         // fmt chunk size
    PutLe(w, 1, 2);          // PCM
    PutLe(w, 1, 2);          // mono
    PutLe(w, kRate, 4);      // frames per second
    PutLe(w, kRate * 2, 4);  // bytes per second
    PutLe(w, 2, 2);          // bytes per frame
    PutLe(w, 16, 2);         // bits per sample
    w += "data";
    PutLe(w, dataBytes, 4);
    for (double s : samples) {
        const long q = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        PutLe(w, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xFFFF, 2);
    }
    return w;
}

const std::vector<Recipe>& Classic() {
    static const std::vector<Recipe> recipes = {
        // A short, bright tick.
        {"click", 0.025, 0.55, 0.0025, {{3200, 0.30, 0, 0.004}, {5400, 0.12, 0, 0.002}}},
        // Lower and a little longer.
        {"ac", 0.060, 0.35, 0.003, {{1150, 0.40, 0, 0.012}, {2300, 0.12, 0, 0.006}}},
        // A brighter two-tone.
        {"equals", 0.080, 0.40, 0.0025, {{1900, 0.32, 0, 0.010}, {2850, 0.36, 0.030, 0.014}}},
    };
    return recipes;
}

// The same three events, lower and quieter, with a duller attack.
const std::vector<Recipe>& Soft() {
    static const std::vector<Recipe> recipes = {
        {"click", 0.030, 0.22, 0.0035, {{1600, 0.18, 0, 0.005}, {2700, 0.06, 0, 0.003}}},
        {"ac", 0.070, 0.14, 0.004, {{620, 0.26, 0, 0.016}, {1240, 0.07, 0, 0.008}}},
        {"equals", 0.090, 0.16, 0.0035, {{980, 0.20, 0, 0.013}, {1470, 0.22, 0.032, 0.018}}},
    };
    return recipes;
}

struct SoundSet {
    const char* name;
    std::uint32_t seed;
    const std::vector<Recipe>& (*recipes)();
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make-sounds: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const SoundSet sets[] = {{"classic", 20240613u, &Classic}, {"soft", 20241117u, &Soft}};
    for (const SoundSet& set : sets) {
        Noise noise(set.seed);
        for (const Recipe& r : set.recipes()) {
            const auto path = dir / (std::string(set.name) + "_" + r.name + ".wav");
            if (!core::AtomicFile::Write(path, EncodeWav(Synthesise(r, noise)), &ec)) {
                std::fprintf(stderr, "make-sounds: cannot write %s: %s\n", path.c_str(),
                             ec.message().c_str());
                return 1;
            }
            // Resources are for everyone to read (a new file would otherwise be owner-only).
            std::filesystem::permissions(
                path,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                ec);
        }
    }
    return 0;
}
