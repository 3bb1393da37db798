/*
 * Turns a sound file into a PCM source plus the device format it plays in. DecodeSound tries the
 * file as a wave file (read directly when it is PCM the device takes, otherwise converted through
 * ACM), or else as an MP3 file through ACM with its delay and padding trimmed, and then Media
 * Foundation's source reader. Each attempt that throws or does not fit the device adds a reason to
 * `why`, and nullopt means none of them worked. AcmPcm and MfPcm are PcmSources that decode a
 * piece at a time into their own buffers and hand out whole sample frames; Rewind restarts
 * decoding from the sound's start.
 */
#include "win/SoundDecoders.h"

#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <algorithm>
#include <cstring>

#include "audio/Mp3.h"
#include "audio/Wave.h"

namespace lmv::win {
namespace {

// A call that failed, with the code it gave.
[[noreturn]] void Failed(const char* call, unsigned long code) {
  char text[128];
  // The message names the call and gives its code as eight hexadecimal digits.
  wsprintfA(text, "%s failed (0x%08lX)", call, code);
  throw MusicError(text);
}

void CheckAcm(MMRESULT result, const char* call) {
  if (result != MMSYSERR_NOERROR) Failed(call, result);
}

std::vector<std::uint8_t> FormatBytes(const WAVEFORMATEX& format) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&format);
  // A PCM format's cbSize is not counted; any other format has cbSize extra bytes after the
  // 18-byte WAVEFORMATEX, and they are copied with it.
  return {p, p + sizeof(WAVEFORMATEX) + (format.wFormatTag == WAVE_FORMAT_PCM ? 0 : format.cbSize)};
}

WAVEFORMATEX Pcm16(unsigned channels, unsigned rate) {
  // Example: 2 channels at 44100 Hz give 4-byte frames and 176400 bytes a second.
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// --- ACM ----------------------------------------------------------------

// A compressed sound converted to PCM by ACM, a piece at a time: what it
// converts is read as a PcmSource reads, from the start again and again (a
// compressed wave file's data in whole blocks, as WavePcm reads a PCM file's,
// or an MP3 file's frames as Mp3Stream gives them). Going back
// to the start opens the conversion again, so that no state of the decoder
// is carried from the end of the sound to its start.
class AcmPcm final : public PcmSource {
 public:
  AcmPcm(std::vector<std::uint8_t> source, const WAVEFORMATEX& pcm, std::unique_ptr<PcmSource> input)
      : source_(std::move(source)), pcm_(pcm), input_(std::move(input)) {
    Open();
  }
  ~AcmPcm() override { Close(); }

  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    // Converts until a piece yields output; when Convert returns false the sound has ended and 0
    // is returned.
    while (outAt_ == outEnd_)
      if (!Convert()) return 0;
    std::size_t n = std::min(size, outEnd_ - outAt_);
    // Only whole frames go out: with 4-byte frames a request for 1001 bytes gets 1000.
    n -= n % pcm_.nBlockAlign;
    std::memcpy(data, dst_.data() + outAt_, n);
    outAt_ += n;
    return n;
  }

  void Rewind() override {
    Close();
    input_->Rewind();
    Open();
  }

 private:
  void Open() {
    auto* source = reinterpret_cast<WAVEFORMATEX*>(source_.data());
    CheckAcm(acmStreamOpen(&stream_, nullptr, source, &pcm_, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
             "acmStreamOpen");
    // About 8 KB of the compressed sound at a time, in whole blocks.
    const std::size_t block = std::max<std::size_t>(source->nBlockAlign, 1);
    // Example: 2048-byte blocks give 8192 bytes, a block of 1 (MP3) gives 8192, and a 10000-byte
    // block gives one block.
    src_.resize(std::max<std::size_t>(block, 8192 / block * block));
    DWORD dstBytes = 0;
    // When ACM cannot size the output, sixteen times the input is assumed, and one frame of spare
    // room is added after it.
    if (acmStreamSize(stream_, static_cast<DWORD>(src_.size()), &dstBytes, ACM_STREAMSIZEF_SOURCE) !=
            MMSYSERR_NOERROR ||
        dstBytes == 0)
      dstBytes = static_cast<DWORD>(src_.size() * 16);
    dst_.resize(dstBytes + pcm_.nBlockAlign);
    header_ = {};
    header_.cbStruct = sizeof header_;
    header_.pbSrc = src_.data();
    header_.cbSrcLength = static_cast<DWORD>(src_.size());
    header_.pbDst = dst_.data();
    header_.cbDstLength = static_cast<DWORD>(dst_.size());
    const MMRESULT prepared = acmStreamPrepareHeader(stream_, &header_, 0);
    if (prepared != MMSYSERR_NOERROR) {
      // The stream is closed and cleared before throwing, so that a later Close finds nothing to
      // undo.
      acmStreamClose(stream_, 0);
      stream_ = nullptr;
      CheckAcm(prepared, "acmStreamPrepareHeader");
    }
    // A fresh conversion: no leftover input or output, and the next Convert carries the START
    // flag.
    srcBytes_ = outAt_ = outEnd_ = 0;
    first_ = true;
    inputEnded_ = finished_ = false;
  }

  void Close() {
    if (!stream_) return;
    // ACM unprepares a header only with the lengths it was prepared with, and Convert changes
    // them.
    header_.cbSrcLength = static_cast<DWORD>(src_.size());  // as prepared
    header_.cbDstLength = static_cast<DWORD>(dst_.size());
    acmStreamUnprepareHeader(stream_, &header_, 0);
    acmStreamClose(stream_, 0);
    stream_ = nullptr;
  }

  // Converts the next piece; false at the end of the sound.
  bool Convert() {
    if (finished_) return false;
    // Tops up the input buffer after what the last piece left over; a read of 0 marks the end of
    // the input.
    if (!inputEnded_ && srcBytes_ < src_.size()) {
      const std::size_t n = input_->Read(src_.data() + srcBytes_, src_.size() - srcBytes_);
      srcBytes_ += n;
      inputEnded_ = n == 0;
    }
    // BLOCKALIGN keeps a partial block back for the next piece; at the end, END flushes what the
    // decoder still holds.
    DWORD flags = inputEnded_ ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
    if (first_) flags |= ACM_STREAMCONVERTF_START;
    header_.cbSrcLength = static_cast<DWORD>(srcBytes_);
    header_.cbDstLength = static_cast<DWORD>(dst_.size());
    CheckAcm(acmStreamConvert(stream_, &header_, flags), "acmStreamConvert");
    first_ = false;
    const std::size_t used = std::min<std::size_t>(header_.cbSrcLengthUsed, srcBytes_);
    // Unused input moves to the front: with 8192 bytes held and 8000 used, 192 wait for the next
    // piece.
    std::memmove(src_.data(), src_.data() + used, srcBytes_ - used);
    srcBytes_ -= used;
    outAt_ = 0;
    outEnd_ = std::min<std::size_t>(header_.cbDstLengthUsed, dst_.size());
    outEnd_ -= outEnd_ % pcm_.nBlockAlign;
    // Nothing taken and nothing given: at the end of the input the decoder
    // is empty; before it, the decoder takes no more (a damaged stream).
    if (used == 0 && outEnd_ == 0 && (inputEnded_ || srcBytes_ == src_.size())) finished_ = true;
    // True whenever output was made; a piece with no output that is not finished still returns
    // true, and Read converts again.
    return !finished_ || outEnd_ > 0;
  }

  std::vector<std::uint8_t> source_;
  WAVEFORMATEX pcm_;
  std::unique_ptr<PcmSource> input_;
  HACMSTREAM stream_ = nullptr;
  ACMSTREAMHEADER header_{};
  std::vector<std::uint8_t> src_, dst_;
  std::size_t srcBytes_ = 0;         // compressed bytes waiting at the start of src_
  std::size_t outAt_ = 0, outEnd_ = 0;  // decoded bytes in dst_ not yet read
  bool first_ = true, inputEnded_ = false, finished_ = false;
};

// The format an MP3 stream has for ACM.
std::vector<std::uint8_t> Mp3Format(const Mp3Frame& frame) {
  MPEGLAYER3WAVEFORMAT f{};
  f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  f.wfx.nChannels = frame.channels;
  f.wfx.nSamplesPerSec = frame.sampleRate;
  f.wfx.nAvgBytesPerSec = frame.bitrate / 8;
  f.wfx.nBlockAlign = 1;
  f.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // Bytes in one frame: 1152 samples at 128000 bit/s and 44100 Hz give 144 * 128000 / 44100 = 417.
  f.nBlockSize = static_cast<WORD>(frame.samples / 8 * frame.bitrate / frame.sampleRate);
  f.nFramesPerBlock = 1;
  // No codec delay is declared; the delay is cut afterwards by the TrimmedPcm around this stream.
  f.nCodecDelay = 0;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
  return {p, p + sizeof f};
}

// --- Media Foundation -----------------------------------------------------

template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** operator&() {
    // Releases what is held before the pointer is handed out as an out-parameter, so reusing a
    // ComRef leaks nothing.
    reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// The GUIDs, here so that no GUID library is linked for them.
constexpr GUID kMtMajorType = {0x48eba18e, 0xf8c9, 0x4687, {0xbf, 0x11, 0x0a, 0x74, 0xc9, 0xf9, 0x6a, 0x8f}};
constexpr GUID kMtSubtype = {0xf7e34c9a, 0x42e8, 0x4714, {0xb7, 0x4b, 0xcb, 0x29, 0xd7, 0x2c, 0x35, 0xe5}};
constexpr GUID kMediaTypeAudio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID kAudioFormatPcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr ULONG kMfVersion = 0x00020070;  // Windows 7's
constexpr DWORD kMfStartupLite = 1;       // MFSTARTUP_NOSOCKET
constexpr DWORD kFirstAudioStream = 0xFFFFFFFD, kAllStreams = 0xFFFFFFFE;

void CheckHr(HRESULT hr, const char* call) {
  if (FAILED(hr)) Failed(call, static_cast<unsigned long>(hr));
}

// Media Foundation's source reader giving PCM. Its libraries are loaded
// here, not linked, so that the program starts where they are missing.
class MfPcm final : public PcmSource {
 public:
  explicit MfPcm(const std::wstring& file) {
    plat_ = LoadLibraryW(L"mfplat.dll");
    readwrite_ = LoadLibraryW(L"mfreadwrite.dll");
    if (!plat_ || !readwrite_) throw MusicError("Media Foundation is not installed");
    // Proc throws when an export is missing, naming it, with GetLastError's code.
    startup_ = reinterpret_cast<HRESULT(WINAPI*)(ULONG, DWORD)>(Proc(plat_, "MFStartup"));
    shutdown_ = reinterpret_cast<HRESULT(WINAPI*)()>(Proc(plat_, "MFShutdown"));
    auto createType = reinterpret_cast<HRESULT(WINAPI*)(IMFMediaType**)>(Proc(plat_, "MFCreateMediaType"));
    auto waveFormat = reinterpret_cast<HRESULT(WINAPI*)(IMFMediaType*, WAVEFORMATEX**, UINT32*, UINT32)>(
        Proc(plat_, "MFCreateWaveFormatExFromMFMediaType"));
    auto createReader = reinterpret_cast<HRESULT(WINAPI*)(LPCWSTR, IMFAttributes*, IMFSourceReader**)>(
        Proc(readwrite_, "MFCreateSourceReaderFromURL"));
    CheckHr(startup_(kMfVersion, kMfStartupLite), "MFStartup");
    // Set only after MFStartup succeeded, so the destructor shuts down only what was started.
    started_ = true;
    CheckHr(createReader(file.c_str(), nullptr, &reader_), "MFCreateSourceReaderFromURL");
    // Every stream is deselected and then the first audio stream selected, so that ReadSample
    // queues no other stream.
    CheckHr(reader_->SetStreamSelection(kAllStreams, FALSE), "SetStreamSelection");
    CheckHr(reader_->SetStreamSelection(kFirstAudioStream, TRUE), "SetStreamSelection");
    ComRef<IMFMediaType> pcm;
    CheckHr(createType(&pcm), "MFCreateMediaType");
    // Only the major type and subtype are set; the reader fills in rate, channels and sample size,
    // which are read back below.
    CheckHr(pcm->SetGUID(kMtMajorType, kMediaTypeAudio), "SetGUID");
    CheckHr(pcm->SetGUID(kMtSubtype, kAudioFormatPcm), "SetGUID");
    CheckHr(reader_->SetCurrentMediaType(kFirstAudioStream, nullptr, pcm.get()), "SetCurrentMediaType");
    ComRef<IMFMediaType> current;
    CheckHr(reader_->GetCurrentMediaType(kFirstAudioStream, &current), "GetCurrentMediaType");
    WAVEFORMATEX* format = nullptr;
    UINT32 size = 0;
    CheckHr(waveFormat(current.get(), &format, &size, 0), "MFCreateWaveFormatExFromMFMediaType");
    const auto* p = reinterpret_cast<const std::uint8_t*>(format);
    // At least a whole WAVEFORMATEX is kept, so the casts of format_ stay in bounds.
    format_.assign(p, p + std::max<UINT32>(size, sizeof(WAVEFORMATEX)));
    CoTaskMemFree(format);
    // At least 1, so the frame rounding in Read and NextSample never divides by zero.
    block_ = std::max<std::size_t>(reinterpret_cast<const WAVEFORMATEX*>(format_.data())->nBlockAlign, 1);
  }

  ~MfPcm() override {
    // The reader goes before MFShutdown and the libraries go last, since shutdown_ points into
    // mfplat.dll.
    reader_.reset();
    if (started_) shutdown_();
    if (readwrite_) FreeLibrary(readwrite_);
    if (plat_) FreeLibrary(plat_);
  }

  const std::vector<std::uint8_t>& Format() const { return format_; }

  std::size_t Read(std::uint8_t* data, std::size_t size) override {
    // A read may bring no data, so samples are read until one gives bytes or the stream ends.
    while (at_ == pending_.size()) {
      if (ended_) return 0;
      NextSample();
    }
    std::size_t n = std::min(size, pending_.size() - at_);
    n -= n % block_;
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return n;
  }

  void Rewind() override {
    PROPVARIANT start{};
    start.vt = VT_I8;
    start.hVal.QuadPart = 0;
    // GUID_NULL means a position in 100-nanosecond units, so 0 is the start; bytes already
    // buffered are dropped so that nothing from before the seek plays.
    CheckHr(reader_->SetCurrentPosition(GUID_NULL, start), "SetCurrentPosition");
    pending_.clear();
    at_ = 0;
    ended_ = false;
  }

 private:
  static void* Proc(HMODULE module, const char* name) {
    void* proc = reinterpret_cast<void*>(GetProcAddress(module, name));
    if (!proc) Failed(name, GetLastError());
    return proc;
  }

  void NextSample() {
    pending_.clear();
    at_ = 0;
    DWORD stream = 0, flags = 0;
    LONGLONG time = 0;
    ComRef<IMFSample> sample;
    CheckHr(reader_->ReadSample(kFirstAudioStream, 0, &stream, &flags, &time, &sample), "ReadSample");
    // A format that changes on the way cannot go on in the device's buffers.
    if (flags & (MF_SOURCE_READERF_ENDOFSTREAM | MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED))
      ended_ = true;
    // With no sample, pending_ stays empty and Read asks again.
    if (!sample.get() || ended_) return;
    ComRef<IMFMediaBuffer> buffer;
    CheckHr(sample->ConvertToContiguousBuffer(&buffer), "ConvertToContiguousBuffer");
    BYTE* bytes = nullptr;
    DWORD length = 0;
    CheckHr(buffer->Lock(&bytes, nullptr, &length), "Lock");
    pending_.assign(bytes, bytes + length);
    buffer->Unlock();
    // A trailing partial frame is dropped, so every piece holds whole frames.
    pending_.resize(pending_.size() - pending_.size() % block_);
  }

  HMODULE plat_ = nullptr, readwrite_ = nullptr;
  HRESULT(WINAPI* startup_)(ULONG, DWORD) = nullptr;
  HRESULT(WINAPI* shutdown_)() = nullptr;
  bool started_ = false;
  ComRef<IMFSourceReader> reader_;
  std::vector<std::uint8_t> format_;
  std::size_t block_ = 1;
  std::vector<std::uint8_t> pending_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

// The reason a decoder gave up, added to `why`.
void Note(std::string& why, const char* decoder, const char* reason) {
  // Example: reasons pile up as "ACM: neither a wave nor an MP3 file; Media Foundation: ...".
  if (!why.empty()) why += "; ";
  why += decoder;
  why += ": ";
  why += reason;
}

// What a decoder gives, with the file it reads through.
DecodedSound Decoded(std::unique_ptr<SoundBytes> file, std::unique_ptr<PcmSource> pcm, std::vector<std::uint8_t> format,
                     MusicPlayer::Decoder decoder) {
  DecodedSound sound;
  sound.file = std::move(file);
  sound.pcm = std::move(pcm);
  sound.format = std::move(format);
  sound.decoder = decoder;
  return sound;
}

}  // namespace

std::optional<DecodedSound> DecodeSound(const std::wstring& file, DeviceTakes deviceTakes, std::string& why) {
  using Decoder = MusicPlayer::Decoder;
  // Opened once and read through by the wave and MP3 readers; the decoded sound keeps it.
  auto bytes = std::make_unique<FileSoundBytes>(Path(file));

  try {
    if (std::optional<WaveLayout> wave = ReadWaveLayout(*bytes)) {
      // A PCM wave the device refuses is not given up: it falls through to ACM, which may suggest
      // a format the device takes.
      if (wave->IsPcm() && deviceTakes(*reinterpret_cast<const WAVEFORMATEX*>(wave->format.data()))) {
        auto pcm = std::make_unique<WavePcm>(*bytes, *wave);
        return Decoded(std::move(bytes), std::move(pcm), wave->format, Decoder::Wave);
      }
      // Anything else the system's converters turn into PCM.
      WAVEFORMATEX pcm{};
      pcm.wFormatTag = WAVE_FORMAT_PCM;
      // ACM_FORMATSUGGESTF_WFORMATTAG fixes only the PCM tag; the converter chooses channels, rate
      // and sample size.
      CheckAcm(acmFormatSuggest(nullptr, reinterpret_cast<WAVEFORMATEX*>(wave->format.data()), &pcm, sizeof pcm,
                                ACM_FORMATSUGGESTF_WFORMATTAG),
               "acmFormatSuggest");
      // A PCM format carries no extra bytes.
      pcm.cbSize = 0;
      if (!deviceTakes(pcm)) throw MusicError("the sound card does not take the converted sound");
      // A compressed sound's last block may hold less than a block's frames:
      // the fact chunk says how many there are.
      auto acm = std::make_unique<TrimmedPcm>(
          std::make_unique<AcmPcm>(wave->format, pcm, std::make_unique<WavePcm>(*bytes, *wave)), pcm.nBlockAlign, 0,
          wave->factFrames);
      return Decoded(std::move(bytes), std::move(acm), FormatBytes(pcm), Decoder::Acm);
    }
    if (std::optional<Mp3Layout> mp3 = ReadMp3Layout(*bytes)) {
      const WAVEFORMATEX pcm = Pcm16(mp3->format.channels, mp3->format.sampleRate);
      if (!deviceTakes(pcm)) throw MusicError("the sound card does not take the decoded sound");
      const Mp3Trim trim = Mp3TrimOf(mp3->gapless, mp3->format.samples);
      // TrimmedPcm gets the frame size, the frames to skip at the start and the frames to keep, as
      // with the wave file's fact count, where nothing is skipped.
      auto acm = std::make_unique<TrimmedPcm>(
          std::make_unique<AcmPcm>(Mp3Format(mp3->format), pcm, std::make_unique<Mp3Stream>(*bytes, *mp3)),
          pcm.nBlockAlign, trim.skip, trim.frames);
      return Decoded(std::move(bytes), std::move(acm), FormatBytes(pcm), Decoder::Acm);
    }
    Note(why, "ACM", "neither a wave nor an MP3 file");
  } catch (const std::exception& e) {
    // Any exception in the ACM attempt becomes a reason, and Media Foundation is tried next.
    Note(why, "ACM", e.what());
  }
  // The file is closed before Media Foundation opens it by name.
  bytes.reset();

  try {
    auto mf = std::make_unique<MfPcm>(file);
    std::vector<std::uint8_t> format = mf->Format();
    if (!deviceTakes(*reinterpret_cast<const WAVEFORMATEX*>(format.data())))
      throw MusicError("the sound card does not take the decoded sound");
    // No file object goes with it: the source reader opens the file itself.
    return Decoded(nullptr, std::move(mf), std::move(format), Decoder::MediaFoundation);
  } catch (const std::exception& e) {
    Note(why, "Media Foundation", e.what());
  }
  // Every decoder failed; `why` holds the reason each one gave.
  return std::nullopt;
}

}  // namespace lmv::win
