/*
 * Synthesises the game's twelve sound effects in code. The recipe function for a sound makes a
 * silent Buffer, mixes struck tones, held tones and filtered noise into it, and passes it to
 * finish, which sets the level and converts it to 16-bit samples. allSounds wraps the recipes in
 * deferred clips, so a recipe runs when its clip first needs samples, and soundClip picks a clip
 * by number. The clip list is the one piece of shared changing state and is guarded by a mutex.
 * Noise seeds are fixed, so a recipe gives the same sound on each run.
 */
#include "art/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <numbers>
#include <random>
#include <string>

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double SR = eng::AudioClip::kSampleRate;

struct Buffer {
    std::vector<float> s;
    explicit Buffer(double seconds) : s(static_cast<size_t>(seconds * SR)) {}
    size_t size() const { return s.size(); }
    // Sample position of a time in seconds, held within 0 to size(). Loops that end at an index
    // from here cannot write past the buffer; a tone longer than the buffer is simply cut off.
    size_t index(double t) const { return std::min(s.size(), static_cast<size_t>(std::max(0.0, t) * SR)); }
};

// Deterministic white noise.
class Noise {
public:
    explicit Noise(uint32_t seed) : rng_(seed) {}
    // The generator returns 0 to 4294967295, which maps to -1..1. next() and uniform() draw from
    // one sequence, so changing the number or order of draws changes everything after them.
    float next() { return static_cast<float>(rng_() / 4294967295.0 * 2.0 - 1.0); }
    double uniform(double a, double b) { return a + (b - a) * (rng_() / 4294967295.0); }

private:
    std::mt19937 rng_;
};

// State-variable filter (Chamberlin), band-pass / low-pass / high-pass outputs.
struct Svf {
    // The filter's memory between samples. It must carry over within one burst of noise and start
    // at zero for the next.
    double low = 0, band = 0, high = 0;
    void step(double in, double cutoff, double q) {
        // The cutoff is capped at SR / 6.5, about 6785 Hz at 44100, which keeps f below 1 (2 *
        // sin(pi / 6.5) is about 0.93). This form of filter becomes unstable when f grows too
        // large.
        double f = 2.0 * std::sin(kPi * std::min(cutoff, SR / 6.5) / SR);
        double damp = 1.0 / q;
        // The order matters: low takes the band value of the previous sample, high uses the new
        // low, and band then uses the new high.
        low += f * band;
        high = in - low - damp * band;
        band += f * high;
    }
};

// Envelope that rises in a straight line to 1 over the attack, then falls to about 37 % with every
// further tau seconds. With attack 0.002 and tau 0.035 it is 1 at 2 ms and 0.37 at 37 ms. A zero
// attack starts at full level and avoids the division.
double attackDecay(double t, double attack, double tau) {
    if (t < 0) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-std::max(0.0, t - attack) / tau);
}

struct Partial {
    double ratio, amp, tau;
};

// Adds a struck tone (bell, bar, pluck) made of decaying partials.
void addStruck(Buffer& b, double start, double freq, double amp, std::initializer_list<Partial> partials,
               double attack = 0.002, double length = 2.0) {
    // Samples are added to what the buffer already holds, so tones may overlap freely. The sum may
    // exceed 1 here, because finish scales it afterwards.
    size_t i0 = b.index(start), i1 = b.index(start + length);
    for (const Partial& p : partials) {
        double w = 2 * kPi * freq * p.ratio / SR;
        // A partial at or above half the sample rate cannot be represented and would fold back as
        // a wrong, lower pitch, so it is left out.
        if (freq * p.ratio >= SR / 2) continue;
        for (size_t i = i0; i < i1; ++i) {
            double t = (i - i0) / SR;
            b.s[i] += static_cast<float>(amp * p.amp * attackDecay(t, attack, p.tau) * std::sin(w * (i - i0)));
        }
    }
}

// Adds a held tone of harmonics with an attack, a hold and a release, with
// optional vibrato. harmonics[k] is the amplitude of harmonic k + 1.
void addHeld(Buffer& b, double start, double dur, double freq, double amp, const std::vector<double>& harmonics,
             double attack, double release, double vibratoDepth = 0, double vibratoRate = 5.5, double decayTau = 0) {
    size_t i0 = b.index(start), i1 = b.index(start + dur + release);
    // Each harmonic keeps a running phase because vibrato changes the frequency from sample to
    // sample. Computing sin(2 * pi * f * t) from the current f would make the wave jump.
    std::vector<double> phase(harmonics.size(), 0.0);
    for (size_t i = i0; i < i1; ++i) {
        double t = (i - i0) / SR;
        double env = std::min(1.0, t / attack);
        // dur includes the attack, and the release follows it, so the tone takes dur + release
        // seconds in total.
        if (t > dur) env *= std::max(0.0, 1.0 - (t - dur) / release);
        if (decayTau > 0) env *= std::exp(-t / decayTau);
        // The vibrato fades in over the first 0.2 s, so the note starts on its true pitch.
        double f = freq * (1.0 + vibratoDepth * std::sin(2 * kPi * vibratoRate * t) * std::min(1.0, t / 0.2));
        double v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) {
            double fk = f * (k + 1);
            // Harmonics rise with k, so once one reaches half the sample rate the rest would too.
            if (fk >= SR / 2) break;
            phase[k] += 2 * kPi * fk / SR;
            v += harmonics[k] * std::sin(phase[k]);
        }
        b.s[i] += static_cast<float>(amp * env * v);
    }
}

// Adds filtered noise: cutoff(t) in Hz, env(t) in 0..1, mode 0 band, 1 low, 2 high.
template <typename Cutoff, typename Env>
void addNoise(Buffer& b, Noise& n, double start, double dur, double amp, int mode, double q, Cutoff cutoff, Env env) {
    size_t i0 = b.index(start), i1 = b.index(start + dur);
    // A fresh filter for each burst keeps the ringing of an earlier one out of it. The noise
    // source is shared by reference and continues its sequence.
    Svf f;
    for (size_t i = i0; i < i1; ++i) {
        double t = (i - i0) / SR;
        f.step(n.next(), cutoff(t), q);
        double v = mode == 0 ? f.band : mode == 1 ? f.low : f.high;
        b.s[i] += static_cast<float>(amp * env(t) * v);
    }
}

// Normalises to the peak, fades both ends and converts to 16 bit.
eng::AudioClipPtr finish(Buffer& b, double peak, const char* name) {
    // remove any DC offset
    double mean = 0;
    for (float v : b.s) mean += v;
    mean /= std::max<size_t>(1, b.size());
    for (float& v : b.s) v -= static_cast<float>(mean);
    // At 44100 Hz these are 88 and 529 samples. The ends are brought to zero after the offset is
    // removed, so the clip starts and stops without a click.
    size_t fadeIn = static_cast<size_t>(0.002 * SR), fadeOut = static_cast<size_t>(0.012 * SR);
    for (size_t i = 0; i < fadeIn && i < b.size(); ++i) b.s[i] *= static_cast<float>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut && i < b.size(); ++i) b.s[b.size() - 1 - i] *= static_cast<float>(i) / fadeOut;
    float m = 0;
    for (float v : b.s) m = std::max(m, std::fabs(v));
    // The gain is measured after the fades, so the loudest remaining sample lands on peak: 0.5
    // gives about 16384 of 32767. Amplitudes in the recipes therefore only set the balance within
    // a sound. A silent buffer gets gain 0 instead of a division by zero.
    float gain = m > 0 ? static_cast<float>(peak) / m : 0.f;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = name;
    clip->samples.resize(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        clip->samples[i] = static_cast<int16_t>(std::lround(std::clamp(b.s[i] * gain, -1.f, 1.f) * 32767.f));
    return clip;
}

// Equal temperament: 12 semitones double the frequency. C5 is 3, so 440 * 2^(3/12) gives about 523
// Hz.
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// C4 = -9, C5 = 3, ...
constexpr int C4 = -9, D4 = -7, Eb4 = -6, G4 = -2, C5 = 3, E5 = 7, G5 = 10, C6 = 15, E6 = 19, G6 = 22;

eng::AudioClipPtr cardDeal() {
    Buffer b(0.15);
    Noise n(11);
    // The low-pass cutoff slides from 3600 Hz down to 1500 Hz over the 0.15 s, which dulls the
    // swish as it dies away.
    addNoise(b, n, 0, 0.15, 1.0, 1, 0.8, [](double t) { return 3600 - 14000 * t; },
             [](double t) { return attackDecay(t, 0.014, 0.032); });
    return finish(b, 0.5, "CardDeal");
}

eng::AudioClipPtr cardGroup() {
    Buffer b(0.17);
    Noise n(12);
    // Two clicks 75 ms apart, each a noise burst with a short tone under it; the second tone is
    // higher, 820 against 720 Hz.
    for (double at : {0.0, 0.075}) {
        addNoise(b, n, at, 0.06, 1.0, 0, 3.0, [](double) { return 1900.0; },
                 [](double t) { return attackDecay(t, 0.0008, 0.009); });
        addStruck(b, at, at == 0 ? 720 : 820, 0.25, {{1, 1, 0.014}}, 0.0008, 0.08);
    }
    return finish(b, 0.5, "CardGroup");
}

eng::AudioClipPtr cardPull() {
    Buffer b(0.21);
    Noise n(13);
    // The band centre climbs evenly in pitch from 700 to 4200 Hz. The level swells until 0.13 s
    // and reaches zero at 0.21 s, the end of the buffer.
    addNoise(b, n, 0, 0.21, 1.0, 0, 1.8, [](double t) { return 700 * std::pow(6.0, t / 0.21); },
             [](double t) { return t < 0.13 ? std::pow(t / 0.13, 1.5) : std::max(0.0, 1 - (t - 0.13) / 0.08); });
    return finish(b, 0.48, "CardPull");
}

eng::AudioClipPtr cardPut() {
    Buffer b(0.16);
    Noise n(14);
    size_t len = b.size();
    double phase = 0;
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // The thump drops from 150 towards 70 Hz. Because the pitch moves, the phase is summed
        // step by step.
        double f = 70 + 80 * std::exp(-t / 0.03);
        phase += 2 * kPi * f / SR;
        b.s[i] += static_cast<float>(attackDecay(t, 0.002, 0.035) * std::sin(phase));
    }
    addNoise(b, n, 0, 0.08, 0.9, 1, 0.9, [](double) { return 900.0; },
             [](double t) { return attackDecay(t, 0.001, 0.016); });
    addNoise(b, n, 0, 0.04, 0.25, 0, 2.0, [](double) { return 2600.0; },
             [](double t) { return attackDecay(t, 0.0005, 0.006); });
    return finish(b, 0.6, "CardPut");
}

eng::AudioClipPtr cardShuffle() {
    Buffer b(0.86);
    Noise n(15);
    // a soft bed of paper noise
    addNoise(b, n, 0, 0.66, 0.18, 0, 1.2, [](double) { return 3000.0; },
             [](double t) { return std::sin(kPi * std::min(1.0, t / 0.66)); });
    // the riffle: many tiny clicks, quicker in the middle
    const int clicks = 42;
    for (int i = 0; i < clicks; ++i) {
        double u = static_cast<double>(i) / clicks;
        // The sine term bends the even spacing: the average gap is 0.62 / 42 s, about 15 ms,
        // widening to about 22 ms at the ends and narrowing to about 7 ms in the middle.
        double at = 0.62 * (u + 0.5 * std::sin(2 * kPi * u) / (2 * kPi));
        // The two draws stand in separate statements so that their order, and with it the sound,
        // is fixed.
        double amp = n.uniform(0.5, 1.0) * (0.6 + 0.4 * std::sin(kPi * u));
        double cut = n.uniform(2500, 5000);
        addNoise(b, n, std::max(0.0, at), 0.012, amp, 0, 2.5, [cut](double) { return cut; },
                 [](double t) { return attackDecay(t, 0.0003, 0.0022); });
    }
    // the cut: a soft knock at the end
    double start = 0.70;
    size_t i0 = b.index(start);
    double phase = 0;
    for (size_t i = i0; i < b.size(); ++i) {
        double t = (i - i0) / SR;
        phase += 2 * kPi * (90 + 70 * std::exp(-t / 0.025)) / SR;
        b.s[i] += static_cast<float>(0.7 * attackDecay(t, 0.002, 0.03) * std::sin(phase));
    }
    addNoise(b, n, start, 0.06, 0.6, 1, 0.9, [](double) { return 1200.0; },
             [](double t) { return attackDecay(t, 0.001, 0.012); });
    return finish(b, 0.55, "CardShuffleCut");
}

eng::AudioClipPtr gameWin() {
    Buffer b(1.35);
    const std::initializer_list<Partial> bell = {{1, 1, 0.38}, {2, 0.35, 0.2}, {3, 0.15, 0.1}, {4.2, 0.05, 0.05}};
    const int arp[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) addStruck(b, 0.11 * i, note(arp[i]), 0.6, bell, 0.003, 0.9);
    // The chord enters after the four rising notes and ends at 0.46 + 0.5 + 0.35 = 1.31 s, just
    // inside the 1.35 s buffer.
    for (int nn : {C5, E5, G5, C6}) addHeld(b, 0.46, 0.5, note(nn), 0.22, {1, 0.3, 0.12, 0.05}, 0.03, 0.35, 0.004);
    addStruck(b, 0.46, note(C6 + 12), 0.18, {{1, 1, 0.3}, {2, 0.3, 0.12}}, 0.002, 0.8);
    return finish(b, 0.7, "GameWin");
}

eng::AudioClipPtr gameLoose() {
    Buffer b(1.4);
    // Notes start 0.24 s apart and last 0.2 s plus a 0.05 s release, so neighbours overlap by 10
    // ms. The last is longer and alone has vibrato; it ends at 1.37 s of 1.4.
    const int phrase[] = {G4, Eb4, D4, C4};
    const double starts[] = {0, 0.24, 0.48, 0.72};
    const double lens[] = {0.2, 0.2, 0.2, 0.45};
    const std::vector<double> soft = {1, 0, 1.0 / 9, 0, 1.0 / 25};  // triangle-like
    for (int i = 0; i < 4; ++i)
        addHeld(b, starts[i], lens[i], note(phrase[i]), 0.5, soft, 0.02, i == 3 ? 0.2 : 0.05, i == 3 ? 0.006 : 0.0, 5,
                i == 3 ? 0.45 : 0.25);
    return finish(b, 0.5, "GameLoose");
}

eng::AudioClipPtr coinCollect() {
    Buffer b(0.62);
    // Partials at 2.76 and 5.4 times the base are not whole multiples, which makes the tone ring
    // like metal.
    const std::initializer_list<Partial> metal = {{1, 1, 0.12}, {2.76, 0.4, 0.07}, {5.4, 0.18, 0.04}};
    const double freqs[] = {1976, 2349, 2637, 3136};
    const double at[] = {0, 0.075, 0.15, 0.25};
    for (int i = 0; i < 4; ++i) addStruck(b, at[i], freqs[i], i == 3 ? 0.9 : 0.7, metal, 0.001, 0.35);
    return finish(b, 0.6, "CoinCollect");
}

eng::AudioClipPtr ding() {
    Buffer b(0.45);
    addStruck(b, 0, note(E6), 1.0, {{1, 1, 0.22}, {2, 0.3, 0.12}, {2.76, 0.15, 0.06}, {5.4, 0.06, 0.03}}, 0.001, 0.45);
    return finish(b, 0.58, "Ding");
}

eng::AudioClipPtr chestFull() {
    Buffer b(1.15);
    Noise n(19);
    for (int nn : {C6, E6, G6}) addHeld(b, 0.0, 0.55, note(nn), 0.22, {1, 0.25, 0.08}, 0.06, 0.45, 0.003, 6);
    // Sixteen short pings, about 50 ms apart with a little random delay, climb from around 2400 to
    // 5700 Hz over the held chord.
    for (int i = 0; i < 16; ++i) {
        double at = 0.05 * i + n.uniform(0, 0.03);
        double f = 2400 + 220 * i + n.uniform(-80, 80);
        addStruck(b, at, f, 0.25, {{1, 1, 0.05}, {2.76, 0.3, 0.02}}, 0.001, 0.25);
    }
    return finish(b, 0.62, "MagicChestFull");
}

eng::AudioClipPtr cardFlick() {
    Buffer b(0.07);
    Noise n(20);
    addNoise(b, n, 0, 0.07, 1.0, 0, 1.3, [](double) { return 3000.0; },
             [](double t) { return attackDecay(t, 0.0004, 0.008); });
    addStruck(b, 0, 1800, 0.25, {{1, 1, 0.006}}, 0.0003, 0.05);
    return finish(b, 0.6, "CardFlick");
}

eng::AudioClipPtr gameDeclare() {
    Buffer b(1.25);
    const std::vector<double> brass = {1, 0.6, 0.45, 0.3, 0.2, 0.12, 0.08, 0.05};
    // Two short notes lead into a chord at 0.3 s, which ends at 1.22 s, within the buffer.
    addHeld(b, 0.0, 0.1, note(G4), 0.32, brass, 0.015, 0.03);
    addHeld(b, 0.14, 0.1, note(C5), 0.32, brass, 0.015, 0.03);
    for (int nn : {C5, E5, G5}) addHeld(b, 0.3, 0.62, note(nn), 0.22, brass, 0.02, 0.3, 0.005, 5.5);
    addHeld(b, 0.3, 0.62, note(C4), 0.18, {1, 0.4, 0.2}, 0.02, 0.3);
    return finish(b, 0.7, "GameDeclare");
}

}  // namespace

eng::AudioClipPtr soundClip(int soundIndex) {
    // The check relies on kSoundCount matching the length of the table in allSounds; a new sound
    // needs both changed.
    if (soundIndex < 0 || soundIndex >= kSoundCount) return nullptr;
    return allSounds()[static_cast<size_t>(soundIndex)];
}

std::vector<eng::AudioClipPtr> allSounds() {
    static std::mutex mutex;
    static std::vector<eng::AudioClipPtr> cache;
    std::lock_guard lock(mutex);
    if (cache.empty()) {
        // Synthesised when first played: a run without sound output never does.
        using Synth = eng::AudioClipPtr (*)();
        // The position in this table is the sound's public number, so entries must keep their
        // order.
        const std::pair<const char*, Synth> all[] = {
            {"CardDeal", cardDeal},       {"CardGroup", cardGroup},     {"CardPull", cardPull},
            {"CardPut", cardPut},         {"CardShuffleCut", cardShuffle}, {"GameWin", gameWin},
            {"GameLoose", gameLoose},     {"CoinCollect", coinCollect}, {"Ding", ding},
            {"MagicChestFull", chestFull}, {"CardFlick", cardFlick},    {"GameDeclare", gameDeclare}};
        // The function pointer is captured by value because the table is gone by the time the clip
        // is synthesised. Only the samples of the recipe's clip are passed on.
        for (const auto& [name, synth] : all)
            cache.push_back(eng::AudioClip::deferred(name, [synth = synth] { return synth()->samples; }));
    }
    return cache;
}

}  // namespace art
