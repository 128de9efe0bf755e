// The older system files on real files: the version-1.0 system file's decoding and its size
// checks, the older XML system file, version-1.0 network and modem files, and a network or a
// modem saved on its own and opened again.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../foundation/TempFolder.h"
#include "SystemFixture.h"
#include "files/OlderSystemFiles.h"
#include "files/SystemFileFormat.h"
#include "files/WQSFileLoader.h"
#include "files/XMLUtility.h"
#include "foundation/Protector.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

// Writes the word low byte first over four bytes that must already exist, since the string is not
// grown. The number 14 becomes 0E 00 00 00.
void PutWord(std::string& bytes, size_t offset, uint32_t word)
{
    // Pass i takes the eight bits from 8 * i upward, and the cast to char drops what lies above
    // them.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

// A version-1.0 system file of the text, every pair scrambled with a byte of its own; count
// replaces the header's character count when given.
std::string WqsBytes(const std::string& text, int64_t count = -1)
{
    // Must be the key the loader unscrambles with. It is used in rotation, so a text longer than
    // the key starts it again.
    const std::string key(SystemFileFormat::kKey);
    // The layout is 48 header bytes, two bytes for each character and two closing bytes, so N
    // characters make 50 + 2 * N bytes: the 14 characters of "[SYSTEM]Name=X" give 78.
    std::string bytes(48, '\0');
    // The count sits at offset 8 of the header. A negative argument stands for "not given" and
    // takes the real length, so a test can store 0 or a wrong count without touching the body.
    PutWord(bytes, 8, static_cast<uint32_t>(count < 0 ? text.size() : count));
    for (size_t i = 0; i < text.size(); ++i) {
        // The multiplication gives neighbouring pairs different bytes: 11 for the first, 48 for
        // the second. From i = 7 on the sum passes 255 and wraps, 270 becoming 14, which does no
        // harm because the byte itself is stored.
        const auto noise = static_cast<char>(i * 37 + 11);
        bytes += noise;
        // XOR undoes itself, so the stored noise byte and the key byte applied again give back the
        // character. The noise byte has to come first in the pair.
        bytes += static_cast<char>(text[i] ^ key[i % key.size()] ^ noise);
    }
    // The two closing bytes hold no text, but they count towards the size.
    return bytes + "\x5A\xA5";
}

// Runs the loader on bytes in memory. A refused file gives an empty text, so a test that must tell
// refusal from an empty result passes valid as well.
std::string Decoded(const std::string& bytes, bool* valid = nullptr)
{
    TMWQSFileLoader loader;
    loader.LoadFromBytes(bytes);
    if (valid)
        *valid = loader.Valid;
    return loader.Text;
}

// One network of modems modems whose texts the line form carries.
std::unique_ptr<TMSystem> PlainSystem(int modems)
{
    // The caller owns the system, and through it the network and its modems. A pointer taken from
    // it must not outlive it.
    auto system = std::make_unique<TMSystem>();
    test::FillNetwork(*system->AddNetwork(false), modems, false);
    // Comes after the filling, so that building the system does not count as a change still to be
    // saved.
    system->ResetModified();
    return system;
}

// The test framework makes a new object of this class for each test, so queued answers, recorded
// dialogs and files do not carry over from one test to the next.
class OlderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a missing definition file or
        // folder shows up as itself and not as a string of odd load errors.
        ASSERT_TRUE(test::UseShippedIdDefinitions());
        ASSERT_TRUE(dir.Valid());
    }

    // Puts the bytes under the given name in the test's folder and returns the full path. The name
    // matters, because LoadV10File picks its reader by the extension.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteFileBytesAtomic(path, bytes));
        return path;
    }

    // Makes a container whose tag tells what the INI text inside is. It returns bytes and not a
    // path, so the caller can choose the extension or damage the content before writing it.
    static std::string V10Container(const std::string& tag, const std::string& ini)
    {
        TProtector container;
        container.Key = std::string(SystemFileFormat::kKey);
        container.Tag = tag;
        container.UseTag = 1;
        container.Compress = 0;
        // The container is written to a file and read back. A static function has no access to the
        // test's own folder, so it uses a short-lived one that goes away on return.
        test::TempFolder scratch;
        const std::string path = scratch.File("c");
        container.SaveToFile(path, ini);
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(path, bytes));
        return bytes;
    }

    TScriptedDialogs dialogs;
    test::TempFolder dir;
};

}  // namespace

// The header and the first key share a line, as in the first case of
// TheSystemHeaderGetsALineOfItsOwn. The decoder has to hand that text back unchanged; splitting
// the line belongs to the step after it.
TEST_F(OlderFiles, AHandBuiltVersion10SystemFileDecodesToASystemNamedX)
{
    const std::string text = "[SYSTEM]Name=X\r\nNetworks=\r\n";
    bool valid = false;
    EXPECT_EQ(Decoded(WqsBytes(text), &valid), text);
    EXPECT_TRUE(valid);

    TMSystem system;
    // The same bytes now take the whole path: read from disk, decoded, split into lines and read
    // as INI. A system just opened must not ask to be saved, and it remembers where it came from.
    OlderSystemFiles::LoadV10File(system, Write("old.wqs", WqsBytes(text)));
    EXPECT_EQ(system.GetName(), "X");
    EXPECT_EQ(system.GetNetworkCount(), 0u);
    EXPECT_FALSE(system.IsModified());
    EXPECT_EQ(system.GetFileName(), dir.File("old.wqs"));
}

// The size must be exactly 50 + 2 * N for a count N above zero. Anything else yields no text at
// all, not a shortened one.
TEST_F(OlderFiles, Version10SizesAreCheckedBeforeAnythingIsRead)
{
    const std::string good = WqsBytes("[SYSTEM]Name=X");
    std::string lastBytesChanged = good;
    // Changing the two closing bytes leaves the text readable, so the loader must not start to
    // depend on their values.
    lastBytesChanged[lastBytesChanged.size() - 1] ^= 0x7F;
    lastBytesChanged[lastBytesChanged.size() - 2] ^= 0x11;
    EXPECT_EQ(Decoded(lastBytesChanged), "[SYSTEM]Name=X");

    // The text "abc" makes 56 bytes. A count of 4 would need 58 and a count of 2 would need 54, so
    // both are refused. The row with N = 0 has a size that fits its count and is refused all the
    // same.
    struct Case {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"empty", ""},
        {"header only", std::string(48, '\0')},
        {"exactly 50 bytes with N = 0", WqsBytes("")},
        {"N one too many", WqsBytes("abc", 4)},
        {"N one too few", WqsBytes("abc", 2)},
        {"N that wraps 32-bit arithmetic", WqsBytes("abc", 0x80000002ll)},
        {"N at its largest", WqsBytes("abc", 0xFFFFFFFFll)},
        {"odd size", WqsBytes("abc") + "x"},
    };
    for (const Case& c : refused) {
        // Starts as true, so the check below passes only if false was really written.
        bool valid = true;
        EXPECT_EQ(Decoded(c.bytes, &valid), "") << c.name;
        EXPECT_FALSE(valid) << c.name;
    }
}

// Covers four outcomes: the text is taken as plain INI, a dialog tells that it is no system, a
// dialog tells that the extension is unknown, or an exception reports that the file can't be read.
TEST_F(OlderFiles, Version10SystemFilesThatAreNotValidAreReadAsPlainIniOrRefused)
{
    TMSystem plain;
    // These 33 bytes are fewer than the 50 a scrambled file has at the least, so decoding refuses
    // them and the text is read as it stands, without a dialog.
    OlderSystemFiles::LoadV10File(plain, Write("plain.wqs", "[SYSTEM]\r\nName=Plain\r\nNetworks=\r\n"));
    EXPECT_EQ(plain.GetName(), "Plain");
    EXPECT_EQ(dialogs.Count(), 0u);

    TMSystem other;
    // This one decodes properly, but the text has no [SYSTEM] section. The loader shows a message
    // and returns normally, so a caller gets no exception to react to.
    OlderSystemFiles::LoadV10File(other, Write("other.wqs", WqsBytes("[OTHER]Name=Y")));
    EXPECT_EQ(dialogs.Last().text, "File is not a valid Zorva system file");
    EXPECT_EQ(other.GetNetworkCount(), 0u);

    // The extension alone decides here, and the message names it without the dot.
    OlderSystemFiles::LoadV10File(other, Write("file.abc", "x"));
    EXPECT_EQ(dialogs.Last().text, "Unknown file type: abc");

    EXPECT_THROW(OlderSystemFiles::LoadV10File(other, dir.File("missing.wqs")), Exception);
}

// Saves a system in the older element form, packs it, loads it into an empty system and compares
// the two.
TEST_F(OlderFiles, AnOlderXmlSystemFileLoadsItsSystemAndNetworks)
{
    // The line form carries no line breaks and no "<" in values: a system without them.
    auto saved = std::make_unique<TMSystem>();
    saved->SetName("Plant");
    saved->MonitoringSettings->SetCycleDelay(7);
    for (int n = 0; n < 2; ++n)
        test::FillNetwork(*saved->AddNetwork(false), 3, false);
    // Has to come before SaveToWQX: the check after the save shows that writing does not mark the
    // system as modified, which means nothing unless the flag was clear beforehand.
    saved->ResetModified();
    TXMLFile file;
    saved->SaveToWQX(file);
    EXPECT_FALSE(saved->IsModified());
    const std::string path = dir.File("old.wqx");
    XMLUtility::writeProtectedFile(path, file.SaveToText());

    TMSystem loaded;
    OlderSystemFiles::LoadFromWQX(loaded, path);
    // The object ID is taken from the file, so the loaded system is the same object to whatever
    // refers to it by ID.
    EXPECT_EQ(loaded.ObjectId, saved->ObjectId);
    EXPECT_EQ(loaded.GetName(), saved->GetName());
    EXPECT_EQ(loaded.GetFileName(), path);
    ASSERT_EQ(loaded.GetNetworkCount(), 2u);
    // Two networks of three modems each.
    EXPECT_EQ(loaded.GetModemCount(), 6);
    EXPECT_EQ(loaded.GetNetwork(0)->GetName(), saved->GetNetwork(0)->GetName());
    // Comparing the settings as text covers whatever ToXMLText writes in one step, the cycle delay
    // of 7 included.
    EXPECT_EQ(loaded.MonitoringSettings->ToXMLText(), saved->MonitoringSettings->ToXMLText());
    EXPECT_FALSE(loaded.IsModified());
    // Notification has to be on again when the load returns, whatever was done with it on the way.
    EXPECT_TRUE(loaded.IsNotifyEnabled());

    // Exported plain, it cannot be opened: the older reader only unpacks.
    const std::string plain = Write("plain.wqx", file.SaveToText());
    TMSystem refused;
    EXPECT_THROW(OlderSystemFiles::LoadFromWQX(refused, plain), Exception);
}

// An element without attributes is still a system: it gets a default name and an object ID that is
// not empty.
TEST_F(OlderFiles, MissingSystemAttributesTakeTheirDefaults)
{
    TXMLFile file;
    file.AddNode("System");
    TMSystem system;
    system.LoadFromWQX(file);
    EXPECT_EQ(system.GetName(), "unnamed system");
    EXPECT_FALSE(system.ObjectId.empty());
    EXPECT_FALSE(system.IsSettingsShown());

    // With no System element the model's own LoadFromWQX leaves the name alone. Offering to import
    // a lone network is done a level higher, in OlderSystemFiles::LoadFromWQX.
    TXMLFile networkOnly;
    networkOnly.AddNode("Network");
    TMSystem untouched;
    untouched.LoadFromWQX(networkOnly);
    EXPECT_EQ(untouched.GetName(), TMSystem::kUnnamedSystem);
}

// A lone network goes into the system that is already open, so the load stops to ask. Answering no
// is a normal end with nothing added, not a failure.
TEST_F(OlderFiles, ANetworkNodeIsImportedOnlyWhenThePersonAgrees)
{
    std::unique_ptr<TMSystem> source = PlainSystem(2);
    TXMLFile file;
    source->GetNetwork(0)->SaveToWQX(file.AddNode("Network"));
    const std::string path = dir.File("net.wqx");
    XMLUtility::writeProtectedFile(path, file.SaveToText());

    TMSystem declined;
    // The answer has to be queued before the load, because the dialog comes up inside that call.
    dialogs.QueueResult(mrNo);
    OlderSystemFiles::LoadFromWQX(declined, path);
    EXPECT_EQ(declined.GetNetworkCount(), 0u);
    EXPECT_EQ(dialogs.Last().text, "The file contains a Network. \r\nDo you wish to import it into the current system?");

    TMSystem agreed;
    dialogs.QueueResult(mrYes);
    OlderSystemFiles::LoadFromWQX(agreed, path);
    ASSERT_EQ(agreed.GetNetworkCount(), 1u);
    EXPECT_EQ(agreed.GetNetwork(0)->GetModemCount(), 2);
}

// A modem can't stand in a system without a network, so the load makes one for it. This is told
// and not asked, which is why no answer is queued here.
TEST_F(OlderFiles, AModemNodeLandsInANewNetwork)
{
    std::unique_ptr<TMSystem> source = PlainSystem(2);
    TXMLFile file;
    // Modems are indexed from 0 and named from 1, so GetModem(1) is "Modem 2".
    source->GetNetwork(0)->GetModem(1)->SaveToWQX(file.AddNode("Modem"));
    const std::string path = dir.File("modem.wqx");
    XMLUtility::writeProtectedFile(path, file.SaveToText());

    TMSystem system;
    OlderSystemFiles::LoadFromWQX(system, path);
    EXPECT_EQ(dialogs.Last().text, "A new network will be created and the modem will be imported into it");
    ASSERT_EQ(system.GetNetworkCount(), 1u);
    ASSERT_EQ(system.GetNetwork(0)->GetModemCount(), 1);
    EXPECT_EQ(system.GetNetwork(0)->GetModem(0)->GetName(), "Modem 2");
}

// Network and modem files of this form are tagged containers around INI text. The tag, the section
// and the extension agree in the first half and disagree in the second.
TEST_F(OlderFiles, Version10NetworkAndModemFilesAreRead)
{
    // Modems= names the section that describes the modem, and Parameters= names the keys in that
    // section that hold its values.
    const std::string network =
        "[NETWORK]\r\nNetID=OLD1\r\nModems=MODEM\r\n[MODEM]\r\nName=Far end\r\nParameters=1.769\r\n1.769=Far end\r\n";
    TMSystem system;
    OlderSystemFiles::LoadV10File(system, Write("n.wqn", V10Container("NETWORK", network)));
    ASSERT_EQ(system.GetNetworkCount(), 1u);
    EXPECT_EQ(system.GetNetwork(0)->GetNetID(), "OLD1");

    // Both extensions lead to the modem reader, which puts the modem into a network of its own.
    for (const char* name : {"m.wqm", "m.wqd"}) {
        TMSystem modems;
        // There is no Name key in this text, so the name "Far end" can come only from parameter
        // 1.769.
        OlderSystemFiles::LoadV10File(modems, Write(name, V10Container("MODEM", "[MODEM]\r\nParameters=1.769\r\n1.769=Far end\r\n")));
        ASSERT_EQ(modems.GetNetworkCount(), 1u) << name;
        ASSERT_EQ(modems.GetNetwork(0)->GetModemCount(), 1) << name;
        EXPECT_EQ(modems.GetNetwork(0)->GetModem(0)->GetName(), "Far end") << name;
    }

    // A modem file where a network is expected, and the reverse, is told and adds nothing.
    TMSystem wrong;
    OlderSystemFiles::LoadV10File(wrong, Write("wrong.wqn", V10Container("MODEM", "[MODEM]\r\nName=A\r\n")));
    EXPECT_EQ(dialogs.Last().text, "File is not a valid Zorva network file");
    OlderSystemFiles::LoadV10File(wrong, Write("wrong.wqm", V10Container("NETWORK", network)));
    EXPECT_EQ(dialogs.Last().text, "File is not a valid Zorva modem file");
    EXPECT_EQ(wrong.GetNetworkCount(), 0u);

    // A damaged container is a failure of the load.
    std::string damaged = V10Container("NETWORK", network);
    // One changed bit is enough. Unlike a wrong tag, this throws and shows no dialog, so callers
    // have to handle both kinds of refusal.
    damaged[60] ^= 1;
    EXPECT_THROW(OlderSystemFiles::LoadV10File(wrong, Write("damaged.wqn", damaged)), Exception);
}

// Writes a network, then its third modem, in the packed and the plain form, and opens each one in
// an empty system. Both forms go through LoadV10File, which therefore has to take element text as
// well as the INI text of the test above.
TEST_F(OlderFiles, ANetworkOrModemSavedOnItsOwnOpensAgain)
{
    std::unique_ptr<TMSystem> source = PlainSystem(3);
    TMNetwork& network = *source->GetNetwork(0);
    // Marks the change by hand, so that the loop can check that saving the network elsewhere
    // leaves it pending for the system.
    network.SetModified(true);
    for (bool plain : {false, true}) {
        const std::string path = dir.File(plain ? "plain.wqn" : "packed.wqn");
        // The older network element has no place for the background: the person is asked first.
        dialogs.Clear();
        // Queued anew in each pass, since each network save asks once. The Clear above also sets
        // the count back, or the second pass would find two dialogs.
        dialogs.QueueResult(mrYes);
        ASSERT_TRUE(OlderSystemFiles::SaveNetworkFile(network, path, plain));
        ASSERT_EQ(dialogs.Count(), 1u);
        // The warning names the picture that would be lost, so the person can judge whether it
        // matters.
        EXPECT_NE(dialogs.Last().text.find("background picture \"maps/north.png\""), std::string::npos)
            << dialogs.Last().text;
        // The network takes over the path it was just saved to, so in the second pass it changes
        // from the packed path to the plain one.
        EXPECT_EQ(network.GetFileName(), path);
        // The system's own file still has to be saved.
        EXPECT_TRUE(source->IsModified());

        TMSystem opened;
        OlderSystemFiles::LoadV10File(opened, path);
        ASSERT_EQ(opened.GetNetworkCount(), 1u) << plain;
        TMNetwork& copy = *opened.GetNetwork(0);
        EXPECT_EQ(copy.GetName(), network.GetName());
        EXPECT_EQ(copy.GetNetID(), network.GetNetID());
        EXPECT_EQ(copy.GetModemCount(), 3);
        EXPECT_EQ(copy.GetLinkCount(), network.GetLinkCount());

        const std::string modemPath = dir.File(plain ? "plain.wqm" : "packed.wqm");
        // Index 2 is "Modem 3", and the opened copy must be named so although it is the first
        // modem in its new network.
        ASSERT_TRUE(OlderSystemFiles::SaveModemFile(*network.GetModem(2), modemPath, plain));
        TMSystem modem;
        OlderSystemFiles::LoadV10File(modem, modemPath);
        ASSERT_EQ(modem.GetNetworkCount(), 1u) << plain;
        ASSERT_EQ(modem.GetNetwork(0)->GetModemCount(), 1) << plain;
        EXPECT_EQ(modem.GetNetwork(0)->GetModem(0)->GetName(), "Modem 3");
    }
    // The packed form is the container with the system-file tag and the text uncompressed.
    TProtector container;
    // The key and the tag must be set before LoadFromFile, which needs them to open the container
    // and check it.
    container.Key = std::string(SystemFileFormat::kKey);
    container.Tag = std::string(SystemFileFormat::kTag);
    container.UseTag = 1;
    // This was left by the first pass of the loop, where plain is false.
    container.LoadFromFile(dir.File("packed.wqn"));
    ASSERT_EQ(container.Loaded, 1);
    // Calling rfind with position 0 looks at the start of the text alone, so a result of 0 means
    // "begins with".
    EXPECT_EQ(container.Data.rfind("<Network>\r\n", 0), 0u) << container.Data.substr(0, 40);
}

// A break is put after the header when the text begins with it, and nowhere else: text without the
// header comes back unchanged, and a second [SYSTEM] further on stays inside its line.
TEST(OlderSystemText, TheSystemHeaderGetsALineOfItsOwn)
{
    EXPECT_EQ(OlderSystemFiles::PrepareSystemText("[SYSTEM]Name=X"), "[SYSTEM]\r\nName=X");
    EXPECT_EQ(OlderSystemFiles::PrepareSystemText("Name=X"), "Name=X");
    EXPECT_EQ(OlderSystemFiles::PrepareSystemText("[SYSTEM]A=1[SYSTEM]"), "[SYSTEM]\r\nA=1[SYSTEM]");
}
