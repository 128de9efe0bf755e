#pragma once
// Compressor and decompressor of byte data in the zlib format, moved through fixed chunks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/MemoryStream.h"

struct z_stream_s;

namespace wyx {

class TStreamString;

class TCompressor {
public:
    static constexpr size_t kChunkSize = 8191;
    // Result codes: zlib's (0 success) plus the abort code.
    static constexpr int32_t kUserAbort = -7;

    TCompressor();
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // The compressed bytes of text at Level; empty on failure. Result is set.
    std::string CompressString(const std::string& text);
    // The decompressed bytes; empty on failure. Result is set.
    std::string DecompressString(const std::string& data);
    int32_t CompressStreamString(TStreamString& stream);
    int32_t DecompressStreamString(TStreamString& stream);
    // Replace the whole content of the stream by its compressed or decompressed form. On failure
    // the stream is left empty. Return (and set) Result.
    int32_t CompressStream(TMemoryStream& stream);
    int32_t DecompressStream(TMemoryStream& stream);
    // Compress or decompress source from its position to its end, appending to target.
    int32_t Deflate(TMemoryStream& source, TMemoryStream& target, int32_t level);
    int32_t Inflate(TMemoryStream& source, TMemoryStream& target);
    // Calls OnMessage with the code's text; Z_STREAM_END becomes 0.
    void ReportResult(int32_t& code);
    static std::string ResultText(int32_t code);
    // Progress of the running operation, 0 to 100.
    float GetProgressPercent() const;

    TMemoryStream* Source = nullptr;
    TMemoryStream* Target = nullptr;
    std::function<void(float percent)> OnProgress;
    std::function<void(const std::string& text, int32_t code)> OnMessage;
    int64_t InputSize = 0;
    int32_t Level = 8;
    int32_t Result = 0;
    // Decompression stops with Z_MEM_ERROR when the output would grow beyond this; 0 = no limit.
    int64_t MaxOutputSize = 0;
    // A handler sets it to stop the running operation; cleared when an operation starts.
    bool Abort = false;

private:
    int32_t Run(bool compress, TMemoryStream& source, TMemoryStream& target, int32_t level);
    int32_t InPlace(bool compress, TMemoryStream& stream);

    std::unique_ptr<z_stream_s> ZStream;
    unsigned char InputBuffer[kChunkSize];
    unsigned char OutputBuffer[kChunkSize];
};

}  // namespace wyx
