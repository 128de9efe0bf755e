#pragma once
// How long a test's server waits for a modem that is meant to answer, and how long its client
// waits for the server: an answer comes within these however loaded the machine is (a loaded
// machine took more than 800 ms). Only a test of a time-out itself waits less.

#include <string>

namespace wyx::sim {

constexpr int kModemAnswerMs = 4000;
constexpr int kServerAnswerMs = 2 * kModemAnswerMs;

// The [Settings] lines of a server whose modems are meant to answer, its ports not kept open.
inline std::string AnsweringServerSettings()
{
    return "Timeout=" + std::to_string(kModemAnswerMs) + "\r\nKeepOpen=0\r\n";
}

}  // namespace wyx::sim
