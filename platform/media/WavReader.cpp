#include "platform/media/WavReader.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace media {

namespace {

void Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
}

// SDL's loader by default plays what it can of a cut-off file; a sound resource that is cut off
// is broken, so it is refused. The RIFF size is not trusted (some writers get it wrong): the
// chunks themselves must be complete.
void StrictLoading() {
    SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "strict", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "ignore", SDL_HINT_OVERRIDE);
}

// SDL allocates a chunk's declared size before it reads the chunk, so a few bytes claiming
// gigabytes would make it try; every chunk must lie inside the data first.
bool ChunksInside(std::string_view bytes) {
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        std::uint32_t len = 0;
        for (int i = 3; i >= 0; --i)
            len = (len << 8) | static_cast<unsigned char>(bytes[at + 4 + i]);
        if (len > bytes.size() - at - 8) return false;
        at += 8 + len + (len & 1);  // chunks are padded to an even size
        if (at > bytes.size()) break;
    }
    return true;
}

struct WavData {
    ~WavData() { SDL_FreeWAV(bytes); }
    SDL_AudioSpec audio{};
    Uint8* bytes = nullptr;
    Uint32 length = 0;
};

}  // namespace

std::shared_ptr<PcmBuffer> WavReader::Decode(std::string_view bytes, std::string* error) {
    if (bytes.size() > kMaxFileBytes) {
        Fail(error, "file too large for a sound");
        return nullptr;
    }
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        Fail(error, "not a WAV file");
        return nullptr;
    }
    if (!ChunksInside(bytes)) {
        Fail(error, "a chunk is larger than the file");
        return nullptr;
    }
    StrictLoading();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        Fail(error, SDL_GetError());
        return nullptr;
    }
    WavData wav;
    if (!SDL_LoadWAV_RW(rw, 1, &wav.audio, &wav.bytes, &wav.length)) {
        Fail(error, std::string("unreadable WAV data: ") + SDL_GetError());
        return nullptr;
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(wav.audio.format) / 8 * wav.audio.channels;
    if (frameBytes <= 0 || wav.audio.freq <= 0) {
        Fail(error, "WAV data without samples");
        return nullptr;
    }
    const double seconds = static_cast<double>(wav.length / frameBytes) / wav.audio.freq;
    if (seconds > kMaxSeconds) {
        Fail(error, "sound too long");
        return nullptr;
    }

    // One conversion of the whole sound (a stream would hold back the resampler's tail).
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.audio.format, wav.audio.channels, wav.audio.freq, AUDIO_F32SYS,
                          PcmBuffer::kChannels, PcmBuffer::kRate) < 0) {
        Fail(error, std::string("unsupported sample format: ") + SDL_GetError());
        return nullptr;
    }
    cvt.len = static_cast<int>(wav.length - wav.length % frameBytes);
    auto pcm = std::make_shared<PcmBuffer>();
    // A data chunk without a whole frame is a sound of no length: there is nothing to convert
    // (SDL refuses an empty buffer).
    if (cvt.len == 0) return pcm;
    std::vector<Uint8> work(static_cast<std::size_t>(cvt.len) * cvt.len_mult);
    std::copy(wav.bytes, wav.bytes + cvt.len, work.begin());
    cvt.buf = work.data();
    if (!cvt.needed) {
        cvt.len_cvt = cvt.len;
    } else if (SDL_ConvertAudio(&cvt) != 0) {
        Fail(error, std::string("sample conversion failed: ") + SDL_GetError());
        return nullptr;
    }
    pcm->samples.resize(std::min(static_cast<std::size_t>(cvt.len_cvt), work.size()) /
                        sizeof(float));
    // Resampling can leave no sample at all, and then there is no buffer: memcpy may not be given
    // one that is null even to copy nothing.
    std::copy_n(work.data(), pcm->samples.size() * sizeof(float),
                reinterpret_cast<Uint8*>(pcm->samples.data()));
    // A whole number of frames, each sample inside the range the mixer sums.
    pcm->samples.resize(pcm->Frames() * PcmBuffer::kChannels);
    for (float& s : pcm->samples) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    return pcm;
}

std::shared_ptr<PcmBuffer> WavReader::ReadFile(const std::filesystem::path& path,
                                               std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Fail(error, ec.message());
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        Fail(error, "file too large for a sound");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        Fail(error, "unreadable file");
        return nullptr;
    }
    auto pcm = Decode(bytes, error);
    if (pcm) pcm->name = path.filename().string();
    return pcm;
}

}  // namespace media
