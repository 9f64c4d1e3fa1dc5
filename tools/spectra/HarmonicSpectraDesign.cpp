#include "tools/spectra/HarmonicSpectraDesign.h"

#include "voice/VowelFormants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace spectradesign
{
namespace
{
constexpr int kH = spectratext::kHarmonics;

// Amplitudes below this are written as 0, so sparse designs stay sparse in the text.
constexpr double kSilent = 1e-5;

// A 64-bit linear congruential generator (Knuth's MMIX constants); the top 53 bits give 0..1.
class Random
{
  public:
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next01()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }

  private:
    uint64_t state;
};

using Shape = std::function<double(int k)>; // amplitude of harmonic k (1..64), any scale

Spectrum make(const std::string& name, const Shape& shape)
{
    Spectrum s;
    s.name = name;
    for (int k = 1; k <= kH; ++k)
        s.amplitude[k - 1] = std::max(0.0, shape(k));
    return s;
}

// Scales the amplitudes so that the largest is peak, and clears the inaudible ones.
Spectrum& normalise(Spectrum& s, double peak = 1.0)
{
    const double largest = *std::max_element(std::begin(s.amplitude), std::end(s.amplitude));
    for (double& a : s.amplitude)
    {
        a = largest > 0 ? a / largest * peak : 0;
        if (a < kSilent)
            a = 0;
    }
    return s;
}

// Saw phases: rising from 0.75 at harmonic 1 to 0.781 at harmonic 64 (0.75 starts each harmonic as
// a sine, so the sum falls like a saw).
void sawPhases(Spectrum& s)
{
    for (int k = 1; k <= kH; ++k)
        s.phase[k - 1] = 0.75 + 0.031 * (k - 1) / (kH - 1);
}

void constantPhases(Spectrum& s, double phase)
{
    for (double& p : s.phase)
        p = phase;
}

void randomPhases(Spectrum& s, uint64_t seed)
{
    Random random(seed);
    for (double& p : s.phase)
        p = random.next01();
}

bool isOdd(int k)
{
    return k % 2 == 1;
}

bool isPrime(int k)
{
    if (k < 2)
        return false;
    for (int d = 2; d * d <= k; ++d)
        if (k % d == 0)
            return false;
    return true;
}

// A resonance around harmonic centre with half-width width (in harmonics): 1 at the centre.
double bump(int k, double centre, double width)
{
    const double x = (k - centre) / width;
    return 1.0 / (1.0 + x * x);
}

double gauss(int k, double centre, double width)
{
    const double x = (k - centre) / width;
    return std::exp(-0.5 * x * x);
}

double listed(int k, std::initializer_list<int> harmonics, double value = 1.0)
{
    for (int h : harmonics)
        if (h == k)
            return value;
    return 0.0;
}

// Hammond-style drawbars: footages 16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1' sound
// harmonics 1, 3, 2, 4, 6, 8, 10, 12, 16 of the 16' pitch; a level 1..8 is 3 dB per step below 8.
Spectrum organ(const std::string& name, const char* registration, uint64_t seed)
{
    constexpr int kDrawbarHarmonic[9] = {1, 3, 2, 4, 6, 8, 10, 12, 16};
    Spectrum s;
    s.name = name;
    for (int bar = 0; bar < 9; ++bar)
    {
        const int level = registration[bar] - '0';
        if (level > 0)
            s.amplitude[kDrawbarHarmonic[bar] - 1] = std::pow(10.0, -3.0 * (8 - level) / 20.0);
    }
    randomPhases(s, seed);
    return normalise(s);
}

// A sung vowel on fundamental f0Hz: a source falling 6 dB per octave through four resonances at the
// vowel's formant frequencies (bandwidths 80..160 Hz, each formant 6 dB below the one before).
// vowelWeights mixes the five rows A E I O U of the vowel formant table.
Spectrum vocal(const std::string& name, double f0Hz, std::initializer_list<double> vowelWeights,
               uint64_t seed)
{
    VowelFormants tables;
    buildVowelFormants(tables);
    constexpr double kBandwidthHz[4] = {80, 100, 130, 160};
    constexpr double kFormantGain[4] = {1.0, 0.5, 0.25, 0.125};
    double formantHz[4] = {};
    double total = 0;
    int row = 0;
    for (double w : vowelWeights)
    {
        for (int f = 0; f < 4; ++f)
            formantHz[f] += w * tables.vowelFormants[row][f];
        total += w;
        ++row;
    }
    for (double& f : formantHz)
        f /= total;
    Spectrum s = make(name,
                      [&](int k)
                      {
                          const double hz = k * f0Hz;
                          double envelope = 0.02;
                          for (int f = 0; f < 4; ++f)
                          {
                              const double x = (hz - formantHz[f]) / (kBandwidthHz[f] * 0.5);
                              envelope += kFormantGain[f] / (1.0 + x * x);
                          }
                          return envelope / k;
                      });
    randomPhases(s, seed);
    return normalise(s);
}

Spectrum copyOf(const Spectrum& source, const std::string& name)
{
    Spectrum s = source;
    s.name = name;
    return s;
}

std::string numbered(const char* stem, int n, bool twoDigits = false)
{
    char text[32];
    std::snprintf(text, sizeof text, twoDigits ? "%s %02d" : "%s %d", stem, n);
    return text;
}
} // namespace

std::vector<Spectrum> designSpectra()
{
    std::vector<Spectrum> out;
    auto add = [&](Spectrum s) -> Spectrum&
    {
        out.push_back(std::move(s));
        return out.back();
    };

    // Harmonics 1 to n at one level, phase 0 (each harmonic starts as a negative cosine).
    for (int n = 1; n <= 4; ++n)
    {
        const double level = n == 2 ? 0.955036044120789 : 0.995455384254456;
        Spectrum s = make(numbered("Harmonic", n), [&](int k) { return k <= n ? level : 0.0; });
        constantPhases(s, 0);
        add(s);
    }

    // Saws: 1/k, then shaped by a band: a soft low-pass, a mid band, a bright tilt.
    const Shape saws[4] = {
        [](int k) { return 1.0 / k; },
        [](int k) { return 1.0 / k * std::exp(-(k - 1) / 12.0); },
        [](int k) { return 1.0 / k * (0.25 + 3.0 * gauss(k, 10, 4)); },
        [](int k) { return 1.0 / std::sqrt(static_cast<double>(k)); },
    };
    for (int i = 0; i < 4; ++i)
    {
        Spectrum& s = add(make(numbered("Saw", i + 1), saws[i]));
        sawPhases(s);
        normalise(s);
    }
    // Squares: the odd harmonics of the saws with the same band shapes; "Sqr 1" keeps the saw's
    // amplitudes and phases exactly.
    const Shape squares[4] = {
        [](int k) { return isOdd(k) ? 1.0 / k : 0.0; },
        [](int k) { return isOdd(k) ? 1.0 / k * std::exp(-(k - 1) / 10.0) : 0.0; },
        [](int k) { return isOdd(k) ? 1.0 / k * (0.3 + 2.5 * gauss(k, 15, 5)) : 0.0; },
        [](int k) { return isOdd(k) ? 1.0 / std::sqrt(static_cast<double>(k)) : 0.0; },
    };
    for (int i = 0; i < 4; ++i)
    {
        Spectrum& s = add(make(numbered("Sqr", i + 1), squares[i]));
        sawPhases(s);
        normalise(s);
    }

    // Triangles: odd harmonics at 1/k^2. "Triangle 1" stops at harmonic 9 with phases just below
    // 1; "Triangle 2" runs to 63 with a resonant lift around harmonic 11.
    {
        Spectrum& s = add(make("Triangle 1", [](int k) { return isOdd(k) && k <= 9 ? 1.0 / (k * k) : 0.0; }));
        constexpr double kPhases[5] = {0.999, 0.998, 0.996, 0.995, 0.993};
        for (int i = 0; i < 5; ++i)
            s.phase[2 * i] = kPhases[i];
    }
    {
        Spectrum& s = add(
            make("Triangle 2", [](int k) { return isOdd(k) ? 1.0 / (k * k) + 0.06 * bump(k, 11, 3) : 0.0; }));
        constantPhases(s, 0);
        normalise(s);
    }
    const Spectrum triangle2 = out.back();

    // Glass: a pure fundamental over a bright, sparse spray of prime harmonics that rings apart.
    {
        Spectrum& s =
            add(make("Glass",
                     [](int k)
                     {
                         if (k == 1)
                             return 1.0;
                         return isPrime(k) && k >= 5 && k <= 47 ? 0.75 * std::exp(-(k - 5) / 30.0) : 0.0;
                     }));
        randomPhases(s, 14);
        normalise(s);
    }
    // Hollow: odd harmonics only, the third nearly as strong as the fundamental, then a steep fall.
    {
        Spectrum& s = add(make("Hollow",
                               [](int k)
                               {
                                   if (!isOdd(k))
                                       return 0.0;
                                   constexpr double kLow[5] = {1.0, 0.8, 0.45, 0.15, 0.08};
                                   return k <= 9 ? kLow[k / 2] : 6.0 / (k * k);
                               }));
        constantPhases(s, 0.5);
        normalise(s);
    }
    // Octave: the octaves of the fundamental, 1, 2, 4 .. 64, each 3 dB quieter.
    {
        Spectrum& s = add(make("Octave",
                               [](int k)
                               {
                                   double level = 1.0;
                                   for (int h = 1; h <= kH; h *= 2, level *= 0.7071067811865476)
                                       if (h == k)
                                           return level;
                                   return 0.0;
                               }));
        constantPhases(s, 0.75);
        normalise(s);
    }
    // Overtone: the first 24 harmonics falling gently (k^-0.7), phases scattered.
    {
        Spectrum& s = add(make("Overtone", [](int k) { return k <= 24 ? std::pow(k, -0.7) : 0.0; }));
        randomPhases(s, 17);
        normalise(s);
    }
    const Spectrum overtone = out.back();
    // Rezo: a saw / square under one resonant peak, as a resonant low-pass filter gives.
    {
        Spectrum& s = add(make("Rezo 1", [](int k) { return 0.45 / k + bump(k, 12, 1.5); }));
        sawPhases(s);
        normalise(s);
    }
    {
        Spectrum& s =
            add(make("Rezo 2", [](int k) { return (isOdd(k) ? 0.45 / k : 0.0) + bump(k, 24, 1.0); }));
        sawPhases(s);
        normalise(s);
    }
    // Digix: a hard, digital pattern: harmonics 2^n + 1 and 3 * 2^n, in phase or opposed.
    {
        Spectrum& s = add(make("Digix",
                               [](int k)
                               {
                                   const double strong = listed(k, {1, 3, 5, 9, 17, 33});
                                   const double weak = listed(k, {6, 12, 24, 48}, 0.6);
                                   return strong + weak;
                               }));
        for (int k = 1; k <= kH; ++k)
            s.phase[k - 1] = (k % 3 == 0) ? 0.5 : 0.0;
        normalise(s, 0.9277);
    }

    // Organs: drawbar registrations (16' 5 1/3' 8' 4' 2 2/3' 2' 1 3/5' 1 1/3' 1').
    add(organ("Organ 1", "888000000", 21));
    add(organ("Organ 2", "808808008", 22));
    add(organ("Organ 3", "888888888", 23));
    add(organ("Church Org", "858686544", 24));
    // Whistle: nearly a sine, with a breath of the second and third harmonics.
    {
        Spectrum& s = add(make("Whistle", [](int k)
                               { return listed(k, {1}) + listed(k, {2}, 0.04) + listed(k, {3}, 0.015); }));
        constantPhases(s, 0.75);
        normalise(s);
    }

    // Vocals on A2 (110 Hz); weights over the rows A E I O U.
    add(vocal("Vocal A", 110, {1, 0, 0, 0, 0}, 26));
    add(vocal("Vocal E", 110, {0, 1, 0, 0, 0}, 27));
    add(vocal("Vocal O", 110, {0, 0, 0, 1, 0}, 28));
    add(vocal("Vocal U", 110, {0, 0, 0, 0, 1}, 29));
    // Vox: other voices and vowel blends; "Vox 07" repeats "Vox 03".
    add(vocal("Vox 01", 220, {1, 0, 0, 0, 0}, 31));
    add(vocal("Vox 02", 220, {0, 1, 0, 0, 0}, 32));
    add(vocal("Vox 03", 110, {0, 0, 1, 0, 0}, 33));
    add(vocal("Vox 04", 220, {0, 0, 0, 1, 0}, 34));
    add(vocal("Vox 05", 165, {0, 0, 0, 0, 1}, 35));
    add(vocal("Vox 06", 130.8, {1, 0, 0, 1, 0}, 36));
    add(copyOf(out[32], "Vox 07"));
    add(vocal("Vox 08", 220, {0, 0, 1, 0, 0}, 38));
    add(vocal("Vox 09", 82.5, {0, 1, 1, 0, 0}, 39));

    // Spectral 1 .. 32: sparse, bright and inharmonic-feeling sets. Some repeat earlier entries:
    // 15 has the amplitudes of "Triangle 2" with scattered phases, 19 repeats 15, 21 repeats
    // "Overtone". 13 and 28 are quieter (largest amplitude 0.35 and 0.66).
    struct SpectralDesign
    {
        Shape shape;
        double peak;
    };
    const SpectralDesign spectral[32] = {
        {[](int k) { return (k - 1) % 3 == 0 ? 1.0 / std::sqrt(static_cast<double>(k)) : 0.0; }, 1.0},
        {[](int k) { return k == 1 || isPrime(k) ? 1.0 / std::sqrt(static_cast<double>(k)) : 0.0; }, 1.0},
        {[](int k) {
             return listed(k, {1, 2, 3, 5, 8, 13, 21, 34, 55}, 1.0) / std::pow(k, 0.4);
         },
         1.0},
        {[](int k) { return listed(k, {1}, 0.5) + (k >= 16 && k <= 32 ? 1.0 : 0.0); }, 1.0},
        {[](int k) { return 0.3 / k + bump(k, 7, 0.6) + 0.8 * bump(k, 19, 0.6); }, 1.0},
        {[](int k) {
             return listed(k, {1, 4, 9, 16, 25, 36, 49, 64}) / std::pow(k, 0.3);
         },
         1.0},
        {nullptr, 1.0}, // 7: random sparse
        {[](int k) {
             return listed(k, {1, 5, 6, 9, 11, 14, 18, 23, 29}) * std::exp(-(k - 1) / 20.0);
         },
         1.0},
        {[](int k) { return k == 1 ? 1.0 : (k % 2 == 0 ? 0.8 / std::sqrt(static_cast<double>(k)) : 0.0); },
         1.0},
        {[](int k) { return std::pow(k, -0.3); }, 1.0},
        {[](int k) { return gauss(k, 16, 5) + listed(k, {1}, 0.4); }, 1.0},
        {[](int k) { return (isOdd(k) ? 1.0 : 0.2) / std::pow(k, 0.8); }, 1.0},
        {[](int k) { return k <= 8 ? 1.0 / k : 0.0; }, 0.35},
        {[](int k) {
             return listed(k, {1}) + listed(k, {10, 11, 21, 22, 33, 34, 35}, 0.7);
         },
         1.0},
        {nullptr, 1.0}, // 15: the amplitudes of "Triangle 2"
        {[](int k) {
             return listed(k, {1, 3, 9, 27}) + listed(k, {2, 4, 8, 10, 26, 28}, 0.35);
         },
         1.0},
        {[](int k) { return (k % 7 == 0 || k % 7 == 3 || k == 1) ? std::pow(k, -0.25) : 0.0; }, 1.0},
        {[](int k) { return 1.0 - ((k - 1) / 8) * 0.12; }, 1.0},
        {nullptr, 1.0}, // 19: repeats 15
        {[](int k) { return 1.0 / k * (k / (k + 8.0)); }, 1.0},
        {nullptr, 1.0}, // 21: repeats "Overtone"
        {nullptr, 1.0}, // 22: random full, 1/k tilt
        {[](int k) { return k <= 4 ? 1.0 : (k >= 40 && k <= 48 ? 0.6 : 0.0); }, 1.0},
        {[](int k)
         {
             const double x = k / 3.0;
             return std::fabs(std::sin(x) / x);
         },
         1.0},
        {[](int k) {
             return listed(k, {1, 13, 26, 39, 52}, k == 1 ? 1.0 : 0.8);
         },
         1.0},
        {[](int k) { return k == 1 ? 1.0 : ((k - 2) % 5 == 0 ? 0.7 : 0.0); }, 1.0},
        {[](int k) { return 0.15 / k + bump(k, 5, 1) + 0.7 * bump(k, 15, 1.5) + 0.5 * bump(k, 30, 2); }, 1.0},
        {[](int k) { return k <= 32 ? std::exp(-(k - 1) / 10.0) : 0.0; }, 0.66},
        {[](int k) { return k == 1 || (isPrime(k) && k > 2) ? 1.0 : 0.0; }, 1.0},
        {[](int k) { return 1.0 - std::fabs(k - 32.0) / 32.0 + listed(k, {1}, 0.5); }, 1.0},
        {nullptr, 1.0}, // 31: random sparse, bright
        {[](int k)
         {
             // Harmonic k sounds when the 6-bit reversal of k - 1 is below 16: a scattered, digital set.
             int r = 0;
             for (int b = 0; b < 6; ++b)
                 r |= (((k - 1) >> b) & 1) << (5 - b);
             return r < 16 ? 1.0 - r / 20.0 : 0.0;
         },
         1.0},
    };
    for (int n = 1; n <= 32; ++n)
    {
        const std::string name = numbered("Spectral", n);
        const SpectralDesign& design = spectral[n - 1];
        const uint64_t seed = 100 + n;
        if (n == 15)
        {
            Spectrum& s = add(copyOf(triangle2, name));
            randomPhases(s, seed);
        }
        else if (n == 19)
            add(copyOf(out[39 + 14], name));
        else if (n == 21)
            add(copyOf(overtone, name));
        else if (n == 7 || n == 31)
        {
            // A random set of harmonics: 12 of the lower 40, or 20 of the upper 48 over a fundamental.
            Random random(seed);
            Spectrum s;
            s.name = name;
            s.amplitude[0] = 1.0;
            const int count = n == 7 ? 12 : 20;
            const int lowest = n == 7 ? 2 : 17;
            const int span = n == 7 ? 39 : 48;
            for (int i = 0; i < count; ++i)
            {
                const int k = lowest + static_cast<int>(random.next01() * span);
                s.amplitude[k - 1] = 0.2 + 0.8 * random.next01();
            }
            randomPhases(s, seed + 1000);
            add(normalise(s, design.peak));
        }
        else if (n == 22)
        {
            Random random(seed);
            Spectrum s = make(name, [&](int k) { return (0.3 + 0.7 * random.next01()) / k; });
            randomPhases(s, seed + 1000);
            add(normalise(s, design.peak));
        }
        else
        {
            Spectrum s = make(name, design.shape);
            randomPhases(s, seed);
            add(normalise(s, design.peak));
        }
    }
    return out;
}

std::string spectraText(const std::vector<Spectrum>& spectra)
{
    std::string text;
    text.reserve(spectratext::kSpectraTextSize);
    for (const Spectrum& s : spectra)
        spectratext::appendEntry(text, s.name.c_str(), s.amplitude, s.phase);
    return text;
}
} // namespace spectradesign
