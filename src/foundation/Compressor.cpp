// zlib stream compression through two fixed chunk buffers.

#include "foundation/Compressor.h"

#include <zlib.h>

#include "foundation/StreamString.h"

namespace wyx {

// Compresses and decompresses bytes with zlib; the string and stream wrappers all end in Run,
// which moves data from source through InputBuffer, zlib and OutputBuffer to target. InPlace and
// DecompressString store the outcome in Result, while Deflate and Inflate only return it. ZStream,
// both buffers and Abort belong to the object, so it can run one operation at a time and its
// handlers must not start another on it.
TCompressor::TCompressor() : ZStream(std::make_unique<z_stream_s>()) {}

// Defined here because the header only declares z_stream_s, and unique_ptr needs the complete type
// to delete it.
TCompressor::~TCompressor() = default;

std::string TCompressor::CompressString(const std::string& text)
{
    TStreamString stream;
    stream.AppendText(text);
    if (CompressStreamString(stream) != Z_OK)
        return {};
    return stream.GetText();
}

std::string TCompressor::DecompressString(const std::string& data)
{
    TMemoryStream source(data);
    TMemoryStream target;
    Result = Inflate(source, target);
    if (Result != Z_OK)
        return {};
    return std::move(target.Bytes());
}

int32_t TCompressor::CompressStreamString(TStreamString& stream)
{
    return CompressStream(stream.Stream);
}

int32_t TCompressor::DecompressStreamString(TStreamString& stream)
{
    return DecompressStream(stream.Stream);
}

int32_t TCompressor::CompressStream(TMemoryStream& stream)
{
    return InPlace(true, stream);
}

int32_t TCompressor::DecompressStream(TMemoryStream& stream)
{
    return InPlace(false, stream);
}

int32_t TCompressor::InPlace(bool compress, TMemoryStream& stream)
{
    // The input is copied out because the stream is cleared before the run; output goes back only
    // on Z_OK, which is how a failure leaves it empty.
    TMemoryStream copy(stream.Bytes());
    stream.Clear();
    TMemoryStream output;
    Result = Run(compress, copy, output, Level);
    if (Result == Z_OK)
        stream.Assign(std::move(output.Bytes()));
    return Result;
}

int32_t TCompressor::Deflate(TMemoryStream& source, TMemoryStream& target, int32_t level)
{
    return Run(true, source, target, level);
}

int32_t TCompressor::Inflate(TMemoryStream& source, TMemoryStream& target)
{
    return Run(false, source, target, 0);
}

// One loop serves both directions. Every pass either consumes input or produces output, or
// the loop ends: a truncated or damaged stream ends with zlib's error code, never a hang.
int32_t TCompressor::Run(bool compress, TMemoryStream& source, TMemoryStream& target,
                         int32_t level)
{
    Abort = false;
    z_stream_s& z = *ZStream;
    // Null allocator fields make zlib use its own allocation, and no state of an earlier run
    // remains.
    z = z_stream_s{};
    Source = &source;
    Target = &target;
    InputSize = source.Size();
    const int64_t targetStart = target.Size();

    int ret = compress ? deflateInit(&z, level) : inflateInit(&z);
    if (ret != Z_OK) {
        Source = Target = nullptr;
        int32_t code = ret;
        ReportResult(code);
        return code;
    }

    int flush = Z_NO_FLUSH;
    for (;;) {
        // Once a read gives no bytes, flush stays Z_FINISH and nothing more is read; later passes
        // only drain zlib's pending output.
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            size_t n = source.Read(InputBuffer, kChunkSize);
            z.next_in = InputBuffer;
            z.avail_in = static_cast<uInt>(n);
            if (n == 0)
                flush = Z_FINISH;
        }
        const uInt availIn = z.avail_in;
        z.next_out = OutputBuffer;
        z.avail_out = kChunkSize;
        ret = compress ? deflate(&z, flush) : inflate(&z, flush);
        const size_t produced = kChunkSize - z.avail_out;
        // Checked before writing, so the limit is not exceeded: with 10000 allowed and 8191
        // written, a further 5000 bytes are dropped and the run fails. Bytes that target held
        // beforehand do not count.
        if (!compress && MaxOutputSize > 0 &&
            target.Size() - targetStart + static_cast<int64_t>(produced) > MaxOutputSize) {
            ret = Z_MEM_ERROR;
            break;
        }
        if (produced > 0) {
            target.Seek(0, TMemoryStream::Origin::End);
            target.Write(OutputBuffer, produced);
        }
        if (ret == Z_STREAM_END)
            break;
        const bool progressed = produced > 0 || z.avail_in != availIn;
        if (ret == Z_BUF_ERROR && progressed)
            ret = Z_OK;  // inflate says so under Z_FINISH while output is still pending
        if (ret != Z_OK || !progressed) {
            if (ret == Z_OK)
                ret = Z_BUF_ERROR;
            break;
        }
        // A flag raised in OnProgress takes effect only after the next pass has written its
        // output.
        if (Abort)
            break;
        if (OnProgress)
            OnProgress(GetProgressPercent());
    }
    if (OnProgress)
        OnProgress(100.0f);

    int endRet = compress ? deflateEnd(&z) : inflateEnd(&z);
    // Ending an unfinished deflate reports an error of its own, so endRet counts only after a
    // complete stream and cannot hide the first error.
    if (ret == Z_STREAM_END && endRet != Z_OK)
        ret = endRet;
    Source = Target = nullptr;
    // An abort outranks even a completed stream, including one raised by the final progress call.
    int32_t code = Abort ? kUserAbort : ret;
    ReportResult(code);
    return code;
}

void TCompressor::ReportResult(int32_t& code)
{
    std::string text = ResultText(code);
    if (code == Z_STREAM_END)
        code = Z_OK;
    if (OnMessage)
        OnMessage(text, code);
}

std::string TCompressor::ResultText(int32_t code)
{
    switch (code) {
    case Z_OK:
    case Z_STREAM_END:
        return "Ok!";
    case Z_NEED_DICT:
        return "Preset dictionary is needed!";
    case Z_ERRNO:
        return "Num error!";
    case Z_STREAM_ERROR:
        return "Stream error!";
    case Z_DATA_ERROR:
        return "Data error!";
    case Z_MEM_ERROR:
        return "Memory error!";
    case Z_BUF_ERROR:
        return "Buffer error!";
    case Z_VERSION_ERROR:
        return "Version error!";
    case kUserAbort:
        return "User abort!";
    default:
        return "Unkown...";
    }
}

float TCompressor::GetProgressPercent() const
{
    const int64_t size = InputSize;
    if (size <= 0)
        return 100.0f;
    const long double done = static_cast<long double>(ZStream->total_in);
    // Both branches give the same ratio: 2000 of 8000 bytes is 25, and for a size of 20000000 the
    // divisor is 200000.
    if (size > 10000000)
        return static_cast<float>(done / (static_cast<long double>(size) * 0.01L));
    return static_cast<float>(done * 100.0L / static_cast<long double>(size));
}

}  // namespace wyx
