#include "win/MusicPlayer.h"

#include <mmsystem.h>
#include <objbase.h>

#include <thread>
#include <vector>

#include "win/Handles.h"
#include "win/MediaPlayer.h"
#include "win/SoundDecoders.h"

namespace lmv::win {
namespace {

constexpr int kBuffers = 4;
constexpr int kBuffersPerSecond = 8;  // each buffer holds 1/8 s: half a second queued

bool SoundCardTakes(const WAVEFORMATEX& format) {
  return waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

// A waveOut call that failed, with the system's text for its code.
[[noreturn]] void WaveOutFailed(const char* call, MMRESULT code) {
  char text[MAXERRORLENGTH + 64];
  const int n = wsprintfA(text, "%s: ", call);
  waveOutGetErrorTextA(code, text + n, MAXERRORLENGTH);
  throw MusicError(text);
}

// The device and its buffers, given back on every way out.
class WaveOut {
 public:
  WaveOut(const WAVEFORMATEX& format, HANDLE done) {
    const MMRESULT r = waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT);
    if (r != MMSYSERR_NOERROR) WaveOutFailed("waveOutOpen", r);
    const std::size_t block = format.nBlockAlign ? format.nBlockAlign : 1;
    const std::size_t bytes = std::max<std::size_t>(format.nAvgBytesPerSec / kBuffersPerSecond / block, 256) * block;
    for (Buffer& b : buffers_) {
      b.bytes.resize(bytes);
      b.header.lpData = reinterpret_cast<LPSTR>(b.bytes.data());
      b.header.dwBufferLength = static_cast<DWORD>(bytes);
      if (waveOutPrepareHeader(device_, &b.header, sizeof b.header) == MMSYSERR_NOERROR) b.prepared = true;
    }
  }
  ~WaveOut() {
    waveOutReset(device_);
    for (Buffer& b : buffers_)
      if (b.prepared) waveOutUnprepareHeader(device_, &b.header, sizeof b.header);
    waveOutClose(device_);
  }
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

  struct Buffer {
    std::vector<std::uint8_t> bytes;
    WAVEHDR header{};
    bool prepared = false;
  };
  Buffer* Buffers() { return buffers_; }

  void Write(Buffer& b, std::size_t bytes) {
    if (!b.prepared) throw MusicError("waveOutPrepareHeader failed");
    b.header.dwBufferLength = static_cast<DWORD>(bytes);
    b.header.dwFlags &= ~WHDR_DONE;
    const MMRESULT r = waveOutWrite(device_, &b.header, sizeof b.header);
    if (r != MMSYSERR_NOERROR) WaveOutFailed("waveOutWrite", r);
  }

 private:
  HWAVEOUT device_ = nullptr;
  Buffer buffers_[kBuffers];
};

}  // namespace

// The thread that decodes the sound and keeps the device's buffers filled.
class MusicPlayer::Stream {
 public:
  explicit Stream(std::wstring file) : file_(std::move(file)) {
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    started_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_ || !started_) throw MusicError("CreateEvent failed");
    thread_ = std::thread([this] { Run(); });
    WaitForSingleObject(started_.get(), INFINITE);
  }
  ~Stream() {
    SetEvent(stop_.get());
    if (thread_.joinable()) thread_.join();
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Whether the sound plays; if not, Failure says why.
  bool Playing() const { return decoder_ != Decoder::None; }
  Decoder PlayedBy() const { return decoder_; }
  const std::string& Failure() const { return failure_; }
  unsigned Restarts() const { return restarts_.load(); }

 private:
  void Run() {
    // The device must not run dry while the window's thread draws a transition.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
      std::optional<DecodedSound> sound = DecodeSound(file_, SoundCardTakes, failure_);
      if (sound) Play(*sound);
    } catch (const std::exception& e) {
      failure_ += (failure_.empty() ? "" : "; ") + std::string(e.what());
    }
    SetEvent(started_.get());  // when it failed before it started
    if (SUCCEEDED(com)) CoUninitialize();
  }

  // Fills `b` from where the sound stands and hands it to the device; false
  // when there is nothing to play.
  bool Fill(WaveOut& out, WaveOut::Buffer& b, PcmSource& pcm) {
    const LoopFill fill = FillLooping(pcm, b.bytes);
    restarts_ += static_cast<unsigned>(fill.restarts);
    if (fill.bytes == 0) return false;
    out.Write(b, fill.bytes);
    return true;
  }

  void Play(DecodedSound& sound) {
    UniqueHandle done(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!done) throw MusicError("CreateEvent failed");
    WaveOut out(sound.Format(), done.get());
    WaveOut::Buffer* buffers = out.Buffers();
    for (int i = 0; i < kBuffers; ++i)
      if (!Fill(out, buffers[i], *sound.pcm)) throw MusicError("the sound holds no frames");
    decoder_ = sound.decoder;
    SetEvent(started_.get());

    // The device hands the buffers back in the order they were written:
    // each is filled again in that order, so the sound goes on seamlessly.
    std::size_t next = 0;
    bool more = true;
    const HANDLE waits[2] = {stop_.get(), done.get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      while (more && (buffers[next].header.dwFlags & WHDR_DONE)) {
        try {
          more = Fill(out, buffers[next], *sound.pcm);
        } catch (const std::exception&) {
          // A stretch that cannot be decoded: the music ends here, the
          // buffers already written play out.
          more = false;
        }
        next = (next + 1) % kBuffers;
      }
    }
  }

  std::wstring file_;
  UniqueHandle stop_, started_;
  Decoder decoder_ = Decoder::None;  // written before `started_` is set
  std::string failure_;
  std::atomic<unsigned> restarts_{0};
  std::thread thread_;
};

MusicPlayer::MusicPlayer() = default;

MusicPlayer::~MusicPlayer() { Stop(); }

void MusicPlayer::Play(const std::wstring& file) {
  Stop();
  fileName_ = file;
  auto stream = std::make_unique<Stream>(file);
  if (stream->Playing()) {
    decoder_ = stream->PlayedBy();
    stream_ = std::move(stream);
    return;
  }
  const std::string why = stream->Failure();
  stream.reset();
  PlayThroughMci(why);
}

void MusicPlayer::PlayThroughMci(const std::string& whyNotDecoded) {
  auto mci = std::make_unique<MediaPlayer>();
  try {
    mci->SetFileName(fileName_);
    mci->Open();
    // Music of no length would end at once, over and over.
    if (mci->Length() == 0) throw MciError("the music has no length", 0);
    mci->PlayLooping();
  } catch (const std::exception& e) {
    mci.reset();
    throw MusicError(whyNotDecoded + "; MCI: " + e.what());
  }
  mci_ = std::move(mci);
  decoder_ = Decoder::Mci;
}

void MusicPlayer::Stop() {
  stream_.reset();
  mci_.reset();  // closes the device; errors are not reported
  decoder_ = Decoder::None;
}

unsigned MusicPlayer::Restarts() const { return stream_ ? stream_->Restarts() : 0; }

}  // namespace lmv::win
