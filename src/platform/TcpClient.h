#pragma once
// TCP client over POSIX sockets: connect and read time-outs via poll, reads of one character,
// byte or line, the input-buffer test and writes. The socket is closed with the object.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace wyx {

// Why a connect failed.
enum class TSocketErrorKind { Refused, HostNotFound, TimedOut, Other };

class ESocketConnectError : public Exception {
public:
    ESocketConnectError(TSocketErrorKind kind, int sysError, const std::string& message)
        : Exception(message), kind_(kind), sysError_(sysError) {}
    TSocketErrorKind Kind() const { return kind_; }
    int SystemError() const { return sysError_; }

private:
    TSocketErrorKind kind_;
    int sysError_;
};
// The peer closed the connection, it is not connected, or a read or write failed.
class ESocketClosed : public Exception {
public:
    using Exception::Exception;
};
// A read found nothing within its time-out.
class ESocketReadTimeout : public Exception {
public:
    using Exception::Exception;
};

class TTcpClient {
public:
    // Longest line ReadLn accepts; a longer one ends the connection.
    static constexpr size_t kMaxLineLength = 65536;

    TTcpClient() = default;
    ~TTcpClient();
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    std::string Host;
    uint16_t Port = 0;
    int ConnectTimeout = 5000;  // milliseconds
    int ReadTimeout = 5000;     // milliseconds; each read waits at most this long

    // Connects to Host:Port (an old connection is closed first). Throws ESocketConnectError.
    void Connect();
    void Disconnect();
    bool Connected() const { return fd_ >= 0; }

    // One byte; ESocketReadTimeout at the time-out, ESocketClosed when the peer has closed.
    uint8_t ReadByte();
    char ReadChar() { return static_cast<char>(ReadByte()); }
    // Bytes up to (without) LF, a CR before the LF removed; the whole line must arrive within the
    // read time-out.
    std::string ReadLn();
    // True when no received byte waits (bytes already in the socket count as waiting).
    bool InputBufferEmpty();
    // Writes every byte; ESocketClosed when the connection fails.
    void Write(std::string_view bytes);

    // Tries a connection to host:port and closes it again; true when something accepted it.
    static bool PortAnswers(const std::string& host, uint16_t port, int timeoutMs);

private:
    // Waits up to timeoutMs for bytes and appends them to the buffer; false at the time-out.
    bool Fill(int timeoutMs);

    int fd_ = -1;
    std::string buffer_;
    size_t bufferPos_ = 0;
};

}  // namespace wyx
