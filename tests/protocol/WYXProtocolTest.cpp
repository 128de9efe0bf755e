// Reassembling packets from byte streams, the packet queue and its time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "Bytes.h"
#include "TestIds.h"
#include "protocol/WYXProtocol.h"

namespace wyx {
namespace {

using test::Bytes;
using test::Frame;
using test::Header;

// Builds a framed request for ID 0x1100 under the given request ID. The ID must be in the body
// before Frame runs, so that the frame is made over the final bytes.
std::string GetVal(uint16_t reqId)
{
    std::string body = Header(kWyxCmdGetVal) + Bytes("11 00");
    // The request ID stands in body bytes 1 and 2, high byte first: 300 becomes 01 2C.
    body[1] = static_cast<char>(reqId >> 8);
    body[2] = static_cast<char>(reqId & 0xFF);
    return Frame(body);
}

// Passes the size along with the pointer, so zero bytes inside a frame are fed like the others.
int Add(TWYXProtocol& p, const std::string& s)
{
    return p.AddData(s.data(), s.size());
}

// Empties the queue and returns the request IDs in the order the packets came out. It leaves the
// time-out of p at 0, so a test that needs a waiting GetPacket must set its own again.
std::vector<uint16_t> TakeAll(TWYXProtocol& p)
{
    std::vector<uint16_t> ids;
    p.SetTimeout(0);
    bool timedOut = false;
    // With a time-out of 0 an empty queue gives null at once, which ends the loop.
    while (auto packet = p.GetPacket(timedOut))
        ids.push_back(packet->GetReqID());
    return ids;
}

class WYXProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { test::InstallTestDefinitions(); }
};

TEST_F(WYXProtocolTest, WholePacketAndBytewiseFeeding)
{
    TWYXProtocol whole;
    EXPECT_EQ(Add(whole, GetVal(1)), WYX_SETDATA_OK);
    EXPECT_EQ(whole.GetPacketCount(), 1u);

    TWYXProtocol bytewise;
    const std::string s = GetVal(1);
    // Stops one byte short of the end: until the last byte is in, each call has to report an
    // incomplete packet.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        EXPECT_EQ(bytewise.AddData(&s[i], 1), WYX_SETDATA_INCOMPLETE) << i;
    EXPECT_EQ(bytewise.GetPacketCount(), 0u);
    EXPECT_EQ(bytewise.AddData(&s.back(), 1), WYX_SETDATA_OK);
    // Preset to the wrong answer, so the check below proves that GetPacket writes the flag on
    // success too.
    bool timedOut = true;
    auto packet = bytewise.GetPacket(timedOut);
    ASSERT_NE(packet, nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(packet->GetID(), 0x1100);
    EXPECT_EQ(packet->GetLengthLimit(), 512);
}

TEST_F(WYXProtocolTest, DamagedInput)
{
    std::string badCrc = GetVal(1);
    // One flipped bit behind the length field: the frame still ends where it should and fails on
    // its check sum alone.
    badCrc[12] ^= 0x40;
    const std::string tooLong = Bytes("02 02 58") + std::string(20, 'x');  // L = 600
    // The 09 announces more bytes than the two that follow. A well-formed value has a matching
    // count, as in 03 11 00 01, where three bytes follow the 03.
    const std::string shortValue = Frame(Header(kWyxCmdValue) + Bytes("09 11 00"));

    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<int> results;
        std::vector<uint16_t> reqIds;
    };
    // A failure is reported for the call, yet the good packet behind it comes out without another
    // AddData. In the false start, 02 00 05 claims five bytes and so reaches into packet 5; that
    // packet survives only if the search resumes inside the claimed range and not behind it.
    const Case cases[] = {
        {"garbage before a packet", {Bytes("41 42") + GetVal(7)}, {0}, {7}},
        {"garbage without start, then a packet", {"abc", GetVal(7)}, {2, 0}, {7}},
        {"bad crc then good packet in one call", {badCrc + GetVal(8)}, {1}, {8}},
        {"length above 512 then a packet", {tooLong + GetVal(9)}, {5}, {9}},
        {"unknown command then a packet", {Frame(Header('N')) + GetVal(3)}, {4}, {3}},
        {"malformed value then a packet", {shortValue + GetVal(4)}, {6}, {4}},
        {"packet split across calls", {GetVal(1).substr(0, 5), GetVal(1).substr(5) + GetVal(2)}, {3, 0}, {1, 2}},
        {"packet then a partial one", {GetVal(1) + GetVal(2).substr(0, 4)}, {3}, {1}},
        {"false start inside garbage", {Bytes("02 00 05 99") + GetVal(5)}, {1}, {5}},
        {"nothing at all", {""}, {2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWYXProtocol p;
        for (size_t i = 0; i < c.chunks.size(); ++i)
            EXPECT_EQ(Add(p, c.chunks[i]), c.results[i]) << "chunk " << i;
        EXPECT_EQ(TakeAll(p), c.reqIds);
    }
}

TEST_F(WYXProtocolTest, LengthAboveLimitLosesNothingAfterIt)
{
    TWYXProtocol p;
    // Three bytes are enough for the refusal: 02 58 is 600, and the parser must not wait for 600
    // bytes that may never come, or it would swallow the packet added next.
    EXPECT_EQ(Add(p, Bytes("02 02 58")), WYX_SETDATA_TOO_LONG);
    Add(p, GetVal(1));
    EXPECT_EQ(TakeAll(p), std::vector<uint16_t>{1});
}

// Any cut of a stream of packets and garbage into chunks yields the same packets in order.
TEST_F(WYXProtocolTest, RandomlySplitStreamGivesEveryPacket)
{
    // A fixed seed gives the same stream and the same cuts on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(12345);
    std::string stream;
    std::vector<uint16_t> expected;
    for (uint16_t i = 0; i < 300; ++i) {
        const int garbage = static_cast<int>(rng() % 6);
        for (int g = 0; g < garbage; ++g)
            stream.push_back(static_cast<char>(0x03 + rng() % 200));  // never a start character
        // Every seventh packet carries a string made of start characters, from 0 bytes (i = 0 and
        // 280) to 39 (i = 119). Inside a packet the parser has to go by the length and not take
        // these for new starts.
        if (i % 7 == 0) {
            TWYXPacket v;
            v.SetCommand(kWyxCmdValue);
            v.SetID(test::kStringId);
            v.GetParameter()->SetValue(std::string(i % 40, static_cast<char>(0x02)));
            v.SetReqID(i);
            stream += v.GetData();
        } else {
            stream += GetVal(i);
        }
        expected.push_back(i);
    }
    // The generator runs on from round to round, so the same stream is cut at other places each
    // time.
    for (int round = 0; round < 20; ++round) {
        TWYXProtocol p;
        size_t pos = 0;
        while (pos < stream.size()) {
            // Pieces of 1 to 64 bytes, the last one capped at what is left of the stream.
            const size_t n = std::min<size_t>(stream.size() - pos, 1 + rng() % 64);
            // The result is not checked, because it depends on where the cut falls: a piece may
            // end in garbage, inside a packet or at its end.
            p.AddData(stream.data() + pos, n);
            pos += n;
        }
        ASSERT_EQ(TakeAll(p), expected) << "round " << round;
    }
}

// Damaged pieces between good packets: wherever the stream is cut, and when it comes byte by
// byte, the good packets come out all and in order, as when it comes in one piece.
TEST_F(WYXProtocolTest, DamageAtEveryCutLosesNoGoodPacket)
{
    std::string badCrc = GetVal(2);
    badCrc[13] ^= 0x01;
    // Puts a different kind of damage into the gaps: a bad check sum, a bare length of 600, an
    // unknown command, a false start behind a garbage byte and a value with a wrong count.
    const std::string stream = GetVal(1) + badCrc + GetVal(3) + Bytes("02 02 58") + GetVal(4) +
                               Frame(Header('N')) + GetVal(5) + Bytes("41 02 00 05 99") + GetVal(6) +
                               Frame(Header(kWyxCmdValue) + Bytes("09 11 00")) + GetVal(7);
    // ID 2 is absent because it belongs to the frame with the flipped bit.
    const std::vector<uint16_t> expected = {1, 3, 4, 5, 6, 7};
    {
        TWYXProtocol whole;
        Add(whole, stream);
        ASSERT_EQ(TakeAll(whole), expected);
    }
    // Runs up to and including the size, so the first and last rounds feed the whole stream beside
    // an empty piece.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        TWYXProtocol p;
        Add(p, stream.substr(0, cut));
        Add(p, stream.substr(cut));
        Add(p, "");  // a failure met in the second piece leaves its rest for the next call
        ASSERT_EQ(TakeAll(p), expected) << "cut at " << cut;
    }
    TWYXProtocol bytewise;
    for (const char c : stream)
        bytewise.AddData(&c, 1);
    EXPECT_EQ(TakeAll(bytewise), expected);
}

TEST_F(WYXProtocolTest, GetNonAckPacketSkipsAcks)
{
    TWYXProtocol p;
    // The acknowledgement is queued first, so GetNonAckPacket has to pass over it to reach the
    // value.
    Add(p, Frame(Header(kWyxCmdAck) + Bytes("00 01")));
    Add(p, Frame(Header(kWyxCmdValue) + Bytes("03 11 00 01")));
    bool timedOut = true;
    auto packet = p.GetNonAckPacket(timedOut);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->Command, kWyxCmdValue);
    EXPECT_FALSE(timedOut);
    // The skipped acknowledgement is dropped and not kept for a later GetPacket.
    EXPECT_EQ(p.GetPacketCount(), 0u);
}

TEST_F(WYXProtocolTest, EmptyQueueTimesOut)
{
    TWYXProtocol p;
    p.SetTimeout(200);
    const auto start = std::chrono::steady_clock::now();
    bool timedOut = false;
    EXPECT_EQ(p.GetPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);
    // Checks a lower bound only, since a busy machine may wake the waiter late. The steady clock
    // is not moved by changes of the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(WYXProtocolTest, ZeroTimeoutStillHandsOutQueuedPackets)
{
    TWYXProtocol p;
    p.SetTimeout(0);
    Add(p, GetVal(1) + GetVal(2));
    bool timedOut = false;
    EXPECT_NE(p.GetPacket(timedOut), nullptr);
    EXPECT_NE(p.GetPacket(timedOut), nullptr);
    EXPECT_EQ(p.GetPacket(timedOut), nullptr);
    EXPECT_TRUE(timedOut);
}

// The consumer waits on the queue while another thread feeds the stream byte by byte.
TEST_F(WYXProtocolTest, ConsumerWaitsForAFeederThread)
{
    TWYXProtocol p;
    // Ten seconds is just an upper bound: GetPacket returns as soon as a packet is complete, so
    // the full wait is seen only if one gets lost.
    p.SetTimeout(10000);
    std::string stream;
    for (uint16_t i = 0; i < 50; ++i)
        stream += GetVal(i);
    std::thread feeder([&] {
        for (char c : stream)
            p.AddData(&c, 1);
    });
    for (uint16_t i = 0; i < 50; ++i) {
        bool timedOut = true;
        auto packet = p.GetPacket(timedOut);
        ASSERT_NE(packet, nullptr) << i;
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(packet->GetReqID(), i);
    }
    feeder.join();
}

TEST_F(WYXProtocolTest, FlushForgetsPartialBytesAndPackets)
{
    TWYXProtocol p;
    // Leaves one whole packet in the queue and nine bytes of a second one in the parser, the two
    // things Flush has to clear.
    Add(p, GetVal(1) + GetVal(2).substr(0, 9));
    ASSERT_EQ(p.GetPacketCount(), 1u);
    p.Flush();
    EXPECT_EQ(p.GetPacketCount(), 0u);
    // Had the nine bytes stayed, the start of this packet would be taken for the rest of packet 2
    // and the result would not be OK.
    EXPECT_EQ(Add(p, GetVal(3)), WYX_SETDATA_OK);
    EXPECT_EQ(TakeAll(p), std::vector<uint16_t>{3});

    Add(p, GetVal(4));
    p.DeletePackets();
    EXPECT_EQ(p.GetPacketCount(), 0u);
}

}  // namespace
}  // namespace wyx
