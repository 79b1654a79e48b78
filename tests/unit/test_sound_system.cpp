// The sound system on the loopback device: what is heard, how loud, on
// which side and when; the classic value scales; the multimedia player's
// rules; files that cannot be decoded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/Platform_Audio.h"
#include "platform/Platform_UI.h"
#include "sound/Sound_System.h"
#include "sound_util.h"
#include "test_util.h"

using namespace sound_util;

namespace {

constexpr size_t kRate = platform::kAudioRate;

class SoundSystemTest : public ::testing::Test {
protected:
  void SetUp() override { sound::StartSoundSystem(true); }
  void TearDown() override { sound::ShutDownSoundSystem(); }
  // Renders `seconds` more and gives the whole capture.
  const std::vector<int16_t>& Render(double seconds) {
    sound::RenderFrames(static_cast<size_t>(seconds * kRate));
    return sound::CapturedAudio();
  }
  int32_t Sample(const std::vector<float>& samples, int32_t kind = 0) {
    return sound::SampleFromMemory(Wav(samples), kind);
  }
};

TEST(SoundScales, ValuesMapAsTheClassicInterfaceTakesThem) {
  struct Case {
    double value;
    int32_t volume, master, pan;
  };
  for (const Case& c : {Case{1, 0, 1000, 10000}, Case{0.5, -4800, -4500, 5000}, Case{1.5, 4800, 1000, 10000},
                        Case{0, -9600, -10000, 0}, Case{2, 9600, 1000, 10000}, Case{-1, -19200, -10000, -10000},
                        Case{0.25, -7200, -7250, 2500}}) {
    EXPECT_EQ(sound::VolumeToUnits(c.value), c.volume) << c.value;
    EXPECT_EQ(sound::MasterVolumeToUnits(c.value), c.master) << c.value;
    EXPECT_EQ(sound::PanToUnits(c.value), c.pan) << c.value;
  }
  EXPECT_EQ(sound::TempoFactor(0), 0.01);
  EXPECT_EQ(sound::TempoFactor(0.5), 0.5);
  EXPECT_EQ(sound::TempoFactor(1000), 100);
  EXPECT_EQ(sound::VolumeToUnits(1e300), INT32_MAX);
  EXPECT_EQ(sound::VolumeToUnits(std::nan("")), -9600);
}

TEST(SoundScales, TheChainFollowsItsOrderWithTheEqualizerTwice) {
  using K = sound::EffectKind;
  EXPECT_TRUE(sound::ChainOrder(0).empty());
  EXPECT_EQ(sound::ChainOrder(64 | 32 | 16 | 1), (std::vector<K>{K::Chorus, K::Equalizer, K::Reverb, K::Compressor, K::Equalizer}));
  EXPECT_EQ(sound::ChainOrder(511), (std::vector<K>{K::Chorus, K::Echo, K::Flanger, K::Gargle, K::Equalizer, K::Reverb,
                                                    K::Compressor, K::Equalizer, K::Distortion, K::I3DL2Reverb}));
}

TEST_F(SoundSystemTest, ASoundIsHeardAtFullLevelOnBothSides) {
  const int32_t h = Sample(Sine(440, 0.5));
  ASSERT_GE(h, 0);
  sound::Play(h, false);
  EXPECT_TRUE(sound::IsPlaying(h));
  const auto& out = Render(1.0);
  ASSERT_EQ(out.size(), kRate * 2);
  EXPECT_NEAR(Rms(out, 0, 0, kRate / 2), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(Rms(out, 1, 0, kRate / 2), 0.5 / std::sqrt(2.0), 0.01);
  // It ends with its data.
  EXPECT_LT(Rms(out, 0, kRate / 2 + 10, kRate), 1e-4);
  EXPECT_FALSE(sound::IsPlaying(h));
}

TEST_F(SoundSystemTest, VolumeAndPanFollowTheDecibelScales) {
  const int32_t h = Sample(Sine(440, 1.0));
  const double full = 0.5 / std::sqrt(2.0);
  struct Case {
    double volume, pan;
    double left, right;  // expected gains
  };
  for (const Case& c : {Case{1, 0, 1, 1}, Case{0.75, 0, std::pow(10, -2400 / 2000.0), std::pow(10, -2400 / 2000.0)},
                        Case{1, -0.25, 1, std::pow(10, -2500 / 2000.0)}, Case{1, 0.1, std::pow(10, -1000 / 2000.0), 1},
                        Case{1.5, 0, 1, 1}, Case{1, -1, 1, 0}}) {
    sound::SetVolume(h, c.volume, 0);
    sound::SetPan(h, c.pan);
    sound::Play(h, false);
    const size_t at = sound::CapturedAudio().size() / 2;
    const auto& out = Render(0.2);
    sound::Stop(h);
    EXPECT_NEAR(Rms(out, 0, at, at + kRate / 5), full * c.left, 0.002 + 0.02 * full * c.left) << c.volume << " " << c.pan;
    EXPECT_NEAR(Rms(out, 1, at, at + kRate / 5), full * c.right, 0.002 + 0.02 * full * c.right) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(sound::PanUnits(h), -10000);
}

TEST_F(SoundSystemTest, TheGlobalVolumeScalesEverything) {
  const int32_t h = Sample(Sine(440, 1.0));
  sound::SetMasterVolume(10.0 / 11.0);  // 0 dB below the top: -10 dB from normal
  EXPECT_EQ(sound::MasterVolumeUnits(), 0);
  sound::Play(h, false);
  const auto& out = Render(0.2);
  EXPECT_NEAR(Rms(out, 0, 0, kRate / 5), 0.5 / std::sqrt(2.0) * std::pow(10, -0.5), 0.003);
}

TEST_F(SoundSystemTest, AFadeReachesItsTargetOverItsTime) {
  const int32_t h = Sample(Sine(440, 2.0));
  sound::Play(h, false);
  sound::SetVolume(h, 0.5, 500);
  const auto& out = Render(1.0);
  EXPECT_EQ(sound::VolumeUnits(h), -4800);
  const double full = 0.5 / std::sqrt(2.0);
  // Half way through it is half way down the decibel scale.
  EXPECT_NEAR(Rms(out, 0, kRate / 4 - 500, kRate / 4 + 500), full * std::pow(10, -2400 / 2000.0), 0.002);
  EXPECT_NEAR(Rms(out, 0, kRate * 6 / 10, kRate), full * std::pow(10, -4800 / 2000.0), 0.0005);
}

TEST_F(SoundSystemTest, NormalSoundsOverlapAndMusicReplacesMusic) {
  const int32_t a = Sample(Sine(440, 1.0), 0);
  const int32_t b = Sample(Sine(660, 1.0), 0);
  sound::Play(a, false);
  sound::Play(b, false);
  sound::Play(a, false);
  EXPECT_TRUE(sound::IsPlaying(a));
  EXPECT_TRUE(sound::IsPlaying(b));
  sound::StopAll();
  EXPECT_FALSE(sound::IsPlaying(a));
  EXPECT_FALSE(sound::IsPlaying(b));

  const int32_t m1 = Sample(Sine(440, 1.0), 1);
  const int32_t m2 = Sample(Sine(660, 1.0), 1);
  sound::Play(m1, true);
  sound::Play(a, false);
  sound::Play(m2, true);
  EXPECT_FALSE(sound::IsPlaying(m1));
  EXPECT_TRUE(sound::IsPlaying(m2));
  EXPECT_TRUE(sound::IsPlaying(a));
}

TEST_F(SoundSystemTest, TempoPlaysTheMusicFasterOrSlower) {
  const int32_t m = Sample(Sine(440, 1.0), 1);
  sound::SetTempo(2.0);
  sound::Play(m, false);
  Render(0.55);
  EXPECT_FALSE(sound::IsPlaying(m));
  sound::SetTempo(0.5);
  sound::Play(m, false);
  Render(1.9);
  EXPECT_TRUE(sound::IsPlaying(m));
}

TEST_F(SoundSystemTest, AnEchoRepeatsTheSoundAfterItsDelay) {
  const int32_t h = Sample(Click());
  sound::SetEffects(h, sound::SE_ECHO);
  // Half wet, no feedback, 100 ms on the left and 250 ms on the right.
  ASSERT_TRUE(sound::SetEffectParameters(h, sound::EffectKind::Echo, {50, 0, 100, 250, 0}));
  sound::Play(h, false);
  const auto& out = Render(0.5);
  EXPECT_EQ(FirstLoud(out, 0.3), 0u);
  const size_t left = kRate / 10, right = kRate / 4;
  // The dry click at half level, then the repeat at half level on each side.
  EXPECT_NEAR(Rms(out, 0, 0, 44), 0.4, 0.01);
  EXPECT_NEAR(Rms(out, 0, left, left + 44), 0.4, 0.01);
  EXPECT_LT(Rms(out, 0, 100, left - 5), 1e-4);
  EXPECT_NEAR(Rms(out, 1, right, right + 44), 0.4, 0.01);
  EXPECT_LT(Rms(out, 1, 100, right - 5), 1e-4);
  // The click itself ended long before: the echo rings on after it.
  EXPECT_FALSE(sound::IsPlaying(h));
}

TEST_F(SoundSystemTest, EffectParametersNeedTheEffectAndSetZeroRemovesAll) {
  const int32_t h = Sample(Click());
  EXPECT_FALSE(sound::SetEffectParameters(h, sound::EffectKind::Echo, {50, 0, 100, 100, 0}));
  sound::SetEffects(h, sound::SE_EQUALIZER | sound::SE_GARGLE);
  // Only the first equalizer takes the values; out-of-range values are
  // brought to the nearest end of the range.
  EXPECT_TRUE(sound::SetEffectParameters(h, sound::EffectKind::Equalizer, {20, 40, 6}));
  EXPECT_EQ(sound::EffectParameters(h, sound::EffectKind::Equalizer), (std::vector<double>{80, 36, 6}));
  sound::SetEffects(h, 0);
  EXPECT_FALSE(sound::SetEffectParameters(h, sound::EffectKind::Equalizer, {100, 12, 0}));
}

TEST(SoundEffects, EveryEffectStaysFiniteAndBoundedAtItsExtremes) {
  using K = sound::EffectKind;
  std::vector<float> noise(44100 * 2);
  uint32_t x = 1;
  for (float& v : noise) {
    x = x * 1103515245u + 12345u;
    v = static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
  for (K kind : {K::Chorus, K::Echo, K::Flanger, K::Gargle, K::Equalizer, K::Reverb, K::Compressor, K::Distortion,
                 K::I3DL2Reverb}) {
    for (double extreme : {-1e9, 0.0, 1e9}) {
      auto effect = sound::MakeEffect(kind);
      effect->SetParameters(std::vector<double>(12, extreme));
      std::vector<float> buffer = noise;
      effect->Process(buffer.data(), buffer.size() / 2);
      float peak = 0;
      for (float v : buffer) {
        ASSERT_TRUE(std::isfinite(v)) << static_cast<int>(kind) << " " << extreme;
        peak = std::max(peak, std::abs(v));
      }
      // The compressor's make-up gain reaches +60 dB; nothing goes further.
      EXPECT_LT(peak, 1001.0f) << static_cast<int>(kind) << " " << extreme;
    }
  }
}

TEST_F(SoundSystemTest, A3DSoundIsPlacedByPositionDistanceAndCone) {
  const int32_t h = Sample(Sine(440, 2.0), 2);
  sound::Play(h, true);
  auto level = [&](int side) {
    const size_t at = sound::CapturedAudio().size() / 2;
    return Rms(Render(0.1), side, at, at + kRate / 10);
  };
  sound::Set3DPosition(h, 0, 0, 2);
  const double ahead = level(0);
  EXPECT_NEAR(level(1), ahead, 1e-4);
  // Twice as far is half as loud (above the minimum distance of 1).
  sound::Set3DPosition(h, 0, 0, 4);
  EXPECT_NEAR(level(0), ahead / 2, 0.003);
  // Beyond the maximum distance it gets no quieter.
  sound::Set3DDistance(h, 1, 3);
  sound::Set3DPosition(h, 0, 0, 30);
  EXPECT_NEAR(level(0), ahead * 2 / 3, 0.003);
  // To the right it is heard on the right only, louder there than a sound
  // ahead is on either side.
  sound::Set3DDistance(h, 1, 100);
  sound::Set3DPosition(h, 2, 0, 0);
  EXPECT_LT(level(0), 0.01);
  EXPECT_GT(level(1), ahead * 1.2);
  // Pointing away from the listener it drops to the outside volume.
  sound::Set3DPosition(h, 0, 0, 2);
  sound::Set3DCone(h, 0, 0, 1, 90, 180, 0.5);
  EXPECT_NEAR(level(0), ahead * std::pow(10, -5000 / 2000.0), 0.001);
  // Coming closer at a third of the speed of sound it sounds higher, by 3/2.
  sound::Set3DCone(h, 0, 0, 1, 360, 360, 1);
  sound::Set3DVelocity(h, 0, 0, -343.0 / 3);
  const auto& moving = Render(0.5);
  size_t crossings = 0;
  const size_t end = moving.size() / 2, begin = end - kRate / 2;
  for (size_t f = begin + 1; f < end; ++f) crossings += (moving[2 * f - 2] < 0) != (moving[2 * f] < 0);
  EXPECT_NEAR(static_cast<double>(crossings), 440 * 1.5, 8);
  sound::Set3DVelocity(h, 0, 0, 0);
  // Ordinary sounds take no position.
  const int32_t flat = Sample(Sine(440, 1.0), 0);
  sound::Set3DPosition(flat, 100, 0, 0);
  sound::StopAll();
  sound::Play(flat, false);
  EXPECT_NEAR(level(0), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(SoundSystemTest, A3DSoundIsHeardFromTheStepItStartsAlsoWhenItStartsAgain) {
  // A short click ahead of the listener, played twice with silence between.
  const std::vector<float> click(200, 0.5f);
  const int32_t h = Sample(click, 2);
  ASSERT_GE(h, 0);
  sound::Set3DPosition(h, 0, 0, 1);
  auto onset = [&](size_t from) {
    const auto& out = sound::CapturedAudio();
    for (size_t f = from; f < out.size() / 2; ++f)
      if (std::abs(out[2 * f]) > 100) return f;
    return out.size();
  };
  for (int32_t round = 0; round < 2; ++round) {
    for (int32_t i = 0; i < 3; ++i) sound::RenderStepAudio(30);
    const size_t start = sound::CapturedAudio().size() / 2;
    sound::Play(h, false);
    sound::RenderStepAudio(30);
    EXPECT_EQ(onset(start), start) << round;
    // It ends with its data: the stream has not fallen behind.
    const auto& out = sound::CapturedAudio();
    EXPECT_EQ(out[2 * (start + 220)], 0) << round;
  }
}

TEST_F(SoundSystemTest, Silent3DSoundsGiveTheirVoicesBack) {
  // Far more 3D sounds than the audio library has voices, each played once
  // in turn: the last is still placed by the library, which puts a sound
  // straight ahead about 4.5 dB down on each side (the mixer's own
  // placement would give it full level).
  const std::vector<float> click(100, 0.5f);
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t h = Sample(click, 2);
    ASSERT_GE(h, 0);
    sound::Play(h, false);
    Render(0.01);
  }
  const int32_t last = Sample(Sine(440, 0.5), 2);
  sound::Set3DPosition(last, 0, 0, 1);
  sound::Play(last, false);
  const size_t at = sound::CapturedAudio().size() / 2;
  const double level = Rms(Render(0.2), 0, at, at + kRate / 5);
  EXPECT_NEAR(level, 0.5 / std::sqrt(2.0) * std::pow(10, -4.5 / 20), 0.01);
}

TEST_F(SoundSystemTest, Absurd3DValuesLeaveTheMixFinite) {
  const double nan = std::nan(""), inf = INFINITY;
  const int32_t h = Sample(Sine(440, 0.5), 2);
  sound::Play(h, true);
  for (double v : {nan, inf, -inf, 1e300, -1e300}) {
    sound::Set3DPosition(h, v, 1, v);
    sound::Set3DVelocity(h, v, v, 1);
    sound::Set3DDistance(h, v, v);
    sound::Set3DCone(h, v, 0, v, 90, 180, v);
    const size_t at = sound::CapturedAudio().size();
    const auto& out = Render(0.05);
    for (size_t i = at; i < out.size(); ++i) ASSERT_LE(std::abs(out[i]), 32767) << v;
    EXPECT_TRUE(sound::IsPlaying(h)) << v;
  }
  // Sensible values again: it is heard as before.
  sound::Set3DPosition(h, 0, 0, 1);
  sound::Set3DVelocity(h, 0, 0, 0);
  sound::Set3DDistance(h, 1, 100);
  sound::Set3DCone(h, 0, 0, 1, 360, 360, 1);
  const size_t at = sound::CapturedAudio().size() / 2;
  EXPECT_GT(Rms(Render(0.1), 0, at, at + kRate / 10), 0.05);
}

TEST_F(SoundSystemTest, StepsRenderExactlyTheirShareOfASecond) {
  for (int32_t speed : {30, 7, 60}) {
    const size_t before = sound::CapturedAudio().size();
    for (int32_t i = 0; i < speed; ++i) sound::RenderStepAudio(speed);
    EXPECT_EQ(sound::CapturedAudio().size() - before, kRate * 2) << speed;
  }
}

TEST_F(SoundSystemTest, DataNoDecoderReadsGivesNoSample) {
  std::vector<uint8_t> wav = Wav(Sine(440, 0.1));
  for (const std::vector<uint8_t>& bad :
       {std::vector<uint8_t>{}, test_util::Pattern(5000, 3), std::vector<uint8_t>(wav.begin(), wav.begin() + 30),
        test_util::Bytes(std::string_view("MThd\0\0\0\6garbage", 15)), std::vector<uint8_t>{0xFF, 0xFB, 0x90, 0x00, 1, 2, 3}}) {
    EXPECT_EQ(sound::SampleFromMemory(bad, 0), -1) << bad.size();
  }
  // A WAV at another rate is converted.
  const int32_t h = sound::SampleFromMemory(Wav(Sine(440, 0.5, 0.5f, 22050), 22050), 0);
  ASSERT_GE(h, 0);
  sound::Play(h, false);
  Render(0.9);
  EXPECT_FALSE(sound::IsPlaying(h));
  EXPECT_NEAR(Rms(sound::CapturedAudio(), 0, 0, kRate / 2 - 10), 0.5 / std::sqrt(2.0), 0.01);
}

TEST_F(SoundSystemTest, TheMultimediaPlayerPlaysOneFileAtATime) {
  test_util::ScratchDir dir;
  const std::string a = dir.Path() + "/a.wav", b = dir.Path() + "/b.wav";
  WriteFile(a, Wav(Sine(440, 0.3)));
  WriteFile(b, Wav(Sine(660, 0.3)));
  const int32_t ha = sound::SampleFromFile(a, 3), hb = sound::SampleFromFile(b, 3);
  ASSERT_GE(ha, 0);
  EXPECT_EQ(sound::SampleKind(ha), 3);
  EXPECT_EQ(sound::SampleFromFile(dir.Path() + "/missing.wav", 3), -1);
  // Volume, pan and effects leave a multimedia sound alone.
  sound::SetVolume(ha, 0, 0);
  sound::SetPan(ha, -1);
  sound::SetEffects(ha, sound::SE_ECHO);
  EXPECT_EQ(sound::VolumeUnits(ha), 0);
  sound::Play(ha, true);
  EXPECT_TRUE(sound::IsPlaying(ha));
  // A looping file starts again when its length has passed.
  const auto& out = Render(1.0);
  EXPECT_TRUE(sound::IsPlaying(ha));
  EXPECT_NEAR(Rms(out, 1, kRate / 2, kRate), 0.5 / std::sqrt(2.0), 0.01);
  sound::Play(hb, false);
  EXPECT_FALSE(sound::IsPlaying(ha));
  EXPECT_TRUE(sound::IsPlaying(hb));
  // Stopping the one that no longer plays leaves the other alone.
  sound::Stop(ha);
  EXPECT_TRUE(sound::IsPlaying(hb));
  sound::Stop(hb);
  EXPECT_FALSE(sound::IsPlaying(hb));
}

TEST_F(SoundSystemTest, APlayerFileNameOf127CharactersIsRefused) {
  test_util::ScratchDir dir;
  std::vector<std::string> shown;
  auto ui = platform::CreateHeadlessUI([&](std::string_view text) { shown.emplace_back(text); });
  platform::SetUI(ui.get());
  for (size_t length : {126u, 127u}) {
    std::string file = dir.Path() + "/";
    file += std::string(length - file.size() - 4, 'x') + ".wav";
    ASSERT_EQ(file.size(), length);
    WriteFile(file, Wav(Sine(440, 0.3)));
    const int32_t h = sound::SampleFromFile(file, 3);
    sound::Play(h, false);
    EXPECT_EQ(sound::IsPlaying(h), length == 126) << length;
  }
  platform::SetUI(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Music file name too long for player."), std::string::npos);
}

TEST(SoundSystemOnADevice, TheCaptureHoldsWhatTheDeviceWasGiven) {
  // The test environment's audio library has a device that plays nothing;
  // the capture of a device run is the engine's own mix, 3D sounds placed
  // by the engine.
  test_util::ScratchDir dir;
  sound::StartSoundSystem(false, dir.Path() + "/heard.wav");
  ASSERT_TRUE(sound::HasPerformance());
  const int32_t flat = sound::SampleFromMemory(Wav(Sine(440, 1.0)), 0);
  const int32_t placed = sound::SampleFromMemory(Wav(Sine(660, 1.0)), 2);
  sound::SetPan(flat, -1);
  sound::Set3DPosition(placed, 2, 0, 0);
  sound::Play(flat, false);
  sound::Play(placed, false);
  sound::RenderFrames(kRate / 10);
  const auto& out = sound::CapturedAudio();
  ASSERT_EQ(out.size(), kRate / 10 * 2);
  const double full = 0.5 / std::sqrt(2.0);
  // The flat one on the left, the 3D one on the right, at half level for
  // twice the minimum distance.
  EXPECT_NEAR(Rms(out, 0, 0, kRate / 10), full, 0.01);
  EXPECT_NEAR(Rms(out, 1, 0, kRate / 10), full / 2, 0.01);
  sound::ShutDownSoundSystem();
  EXPECT_GT(std::filesystem::file_size(dir.Path() + "/heard.wav"), kRate / 10 * 4);
}

TEST_F(SoundSystemTest, AStreamPlaysWhatIsQueuedInOrderUnderTheGlobalVolume) {
  // Left and right told apart: a tone on the left, silence on the right.
  std::vector<float> tone;
  for (float v : Sine(440, 0.25)) {
    tone.push_back(v);
    tone.push_back(0);
  }
  const size_t quarter = kRate / 4;
  sound::QueueStream(tone.data(), quarter);
  EXPECT_EQ(sound::StreamQueued(), quarter);
  sound::RenderFrames(quarter / 2);
  EXPECT_EQ(sound::StreamQueued(), quarter - quarter / 2);
  // More comes in while it plays; it runs out after both quarters.
  sound::QueueStream(tone.data(), quarter);
  sound::SetMasterVolume(10.0 / 11.0);
  const auto& out = Render(0.5);
  const double full = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(out, 0, 0, quarter / 2), full, 0.01);
  EXPECT_NEAR(Rms(out, 0, quarter / 2, 2 * quarter), full * std::pow(10, -0.5), 0.01);
  EXPECT_LT(Rms(out, 1, 0, out.size() / 2), 1e-4);
  EXPECT_LT(Rms(out, 0, 2 * quarter, out.size() / 2), 1e-4);
  EXPECT_EQ(sound::StreamQueued(), 0u);
  // Cleared, what was queued is never heard.
  sound::QueueStream(tone.data(), tone.size() / 2);
  sound::ClearStream();
  EXPECT_EQ(sound::StreamQueued(), 0u);
  const size_t before = sound::CapturedAudio().size() / 2;
  const auto& after = Render(0.1);
  EXPECT_LT(Rms(after, 0, before, after.size() / 2), 1e-4);
}

TEST(SoundSystemOff, WithoutASystemNothingHappens) {
  sound::ShutDownSoundSystem();
  EXPECT_FALSE(sound::SoundSystemReady());
  EXPECT_EQ(sound::SampleFromMemory(Wav(Sine(440, 0.1)), 0), -1);
  sound::Play(0, false);
  sound::Stop(-5);
  EXPECT_FALSE(sound::IsPlaying(3));
  sound::RenderStepAudio(30);
  const float frame[2] = {1, 1};
  sound::QueueStream(frame, 1);
  EXPECT_EQ(sound::StreamQueued(), 0u);
  EXPECT_TRUE(sound::CapturedAudio().empty());
}

}  // namespace

#include "resources/Sound_Main.h"
#include "runner/Support_File.h"

namespace {

// One middle C for half a second, as a standard MIDI file.
std::vector<uint8_t> MiddleC() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
          0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
}

TEST_F(SoundSystemTest, MidiMusicIsSynthesisedWithTheSoundFont) {
  if (platform::DefaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font on this machine";
  const int32_t h = sound::SampleFromMemory(MiddleC(), 1);
  ASSERT_GE(h, 0);
  sound::Play(h, false);
  const auto& out = Render(0.5);
  EXPECT_GT(Rms(out, 0, 0, kRate / 2), 0.001);
  // A search directory without sound fonts keeps the one in use.
  test_util::ScratchDir dir;
  sound::SetSearchDirectory(dir.Path());
  EXPECT_GE(sound::SampleFromMemory(MiddleC(), 1), 0);
}

TEST_F(SoundSystemTest, ASoundTheDecodersCannotReadGoesToThePlayerFromATemporaryFile) {
  ASSERT_TRUE(CreateTempDir());
  {
    CSound odd;
    odd.kind = 0;
    odd.fileType = ".xyz";
    odd.data = test_util::Pattern(400, 9);
    odd.effects = sound::SE_ECHO;
    odd.Load();
    EXPECT_EQ(odd.kind, 3);
    EXPECT_FALSE(odd.data.has_value());
    ASSERT_GE(odd.handle, 0);
    EXPECT_EQ(sound::SampleKind(odd.handle), 3);
    EXPECT_EQ(odd.temporaryFile.substr(odd.temporaryFile.size() - 4), ".xyz");
    // The player opens it and, unable to read it either, stays silent.
    sound::Play(odd.handle, false);
    EXPECT_FALSE(sound::IsPlaying(odd.handle));

    CSound good;
    good.kind = 0;
    good.data = Wav(Sine(440, 0.2));
    good.volume = 0.5;
    good.pan = 1;
    good.Load();
    EXPECT_EQ(good.kind, 0);
    EXPECT_EQ(sound::VolumeUnits(good.handle), -4800);
    EXPECT_EQ(sound::PanUnits(good.handle), 10000);
  }
  DeleteTempDir();
}

}  // namespace
