// The preferences of the set-up tool under a temporary config folder: first start, what OK and
// Cancel keep, values written by other versions, the service mode the command line selects, and
// the setup-mode password that is stored only as its hash and never written to a log.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../filter/TestSupport.h"
#include "../foundation/DebugOutputOn.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/Paths.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MPropertyList.h"
#include "model/MSystem.h"
#include "protocol/PasswordHash.h"
#include "setup/FormChangePassword.h"
#include "setup/FormSetupMain.h"
#include "setup/Preferences.h"
#include "setup/SettingsForm.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::TempFolder;

namespace {

// Reads the bytes as they are. A file that cannot be opened gives an empty string, so a search
// that expects to find nothing also succeeds when there is no file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own config folder and starts the program itself, as often as it needs. That
// way settings can be written before a start, and a restart shows what was kept.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // Marks the system as unmodified, so a file name set by a test does not count as an
        // unsaved change when the program ends.
        if (program_)
            form().GetSystem()->ResetModified();
        // The program goes before the environment variable is set back, so anything it writes
        // while ending still lands in this test's folder.
        program_.reset();
        ::setenv("XDG_CONFIG_HOME", wyx::test::TestConfigHome().Path().c_str(), 1);
    }
    TSetupProgram& Start(std::vector<std::string> arguments = {})
    {
        // The first argument is the program name, as in argv, so a code passed by a test becomes
        // argument 1.
        arguments.insert(arguments.begin(), "wyxpc");
        // The new program is built before the assignment releases the old one. Tests that start
        // again therefore reset program_ first, or two would exist at once.
        program_ = std::make_unique<TSetupProgram>(arguments);
        return *program_;
    }
    // Needs a preceding Start, as does prefs(): program_ is null until then.
    TSetupMainForm& form() const { return program_->MainForm(); }
    TPreferences& prefs() const { return program_->Preferences(); }
    template <typename T>
    T* Find(const char* name) const
    {
        T* w = prefs().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Writes [Preferences] and [Service] values as another version or an installer would.
    void WriteIni(const std::string& text)
    {
        // An ofstream creates the file but not its folders. The temporary stream on the next line
        // is closed at the end of its statement, so the text is on disk before a Start reads it.
        std::filesystem::create_directories(std::filesystem::path(PreferencesFile()).parent_path());
        std::ofstream(PreferencesFile()) << text;
    }
    QVariant Stored(const char* key) const
    {
        // A key that is not in the file gives an invalid value, which reads as false or as empty
        // text. A check for false therefore does not prove that the key was written.
        QSettings settings(QString::fromStdString(PreferencesFile()), QSettings::IniFormat);
        return settings.value(QString("Preferences/") + key);
    }
    // Shows the dialog as EditPreferences does, then lets the body press its buttons.
    void OpenDialog()
    {
        form().ExecuteAction("EditPreferences");
        QApplication::processEvents();
        // The command returns while the dialog is still open, so the test can go on to press its
        // buttons. A failure here ends just this helper, not the calling test.
        ASSERT_TRUE(prefs().isVisible());
    }

    TempFolder config_;
    TScriptedDialogs dialogs_;
    // Declared last so that the program is destroyed before the scripted dialogs and the config
    // folder it uses.
    std::unique_ptr<TSetupProgram> program_;
};

}  // namespace

TEST_F(PreferencesTest, AFirstStartShowsTheDefaultsAndOkWritesEveryValue)
{
    Start();
    EXPECT_EQ(std::filesystem::path(PreferencesFile()).lexically_normal(),
              std::filesystem::path(config_.Path() + "Zorva/ZorvaWYX/1.0/ZorvaWYX.ini").lexically_normal());
    // Starting alone writes nothing; the file appears with the first OK.
    EXPECT_FALSE(std::filesystem::exists(PreferencesFile()));
    form().show();
    OpenDialog();
    EXPECT_EQ(prefs().windowTitle(), "Settings");
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxAutoload")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("LabeledEditWorkingDir")->text().toStdString(), GetExeDirectory());
    // A child counts as visible only when its window is, so this check has meaning because the
    // dialog is open.
    EXPECT_FALSE(Find<QWidget>("GroupBoxPasswords")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxCopyDefaultSettings")->isVisible());
    wyx::test::Screenshot(&prefs(), "wyxpc_preferences_first_start");

    // The dialog has no part in this value: OK takes the file name from the current system.
    form().GetSystem()->SetFileName("/data/plant.wqxd");
    Find<QPushButton>("cmdOK")->click();
    EXPECT_FALSE(prefs().isVisible());
    QSettings settings(QString::fromStdString(PreferencesFile()), QSettings::IniFormat);
    settings.beginGroup("Preferences");
    // The whole key list is compared, so a preference added to the program has to be added here
    // too.
    EXPECT_EQ(settings.childKeys(),
              (QStringList{"AutodetectPorts", "AutoloadSystemFile", "ConfigurationModePassword",
                           "ConfigurationModeWantPassword", "CopyDefaultSettings", "LogDays", "ModemPropertiesAutoShow",
                           "ShowModemNames", "ShowNetworkWizard", "SystemFilename", "WorkingDir"}));
    EXPECT_EQ(settings.value("WorkingDir").toString().toStdString(), GetExeDirectory());
    EXPECT_EQ(settings.value("SystemFilename").toString(), "/data/plant.wqxd");
    EXPECT_EQ(settings.value("LogDays").toDouble(), 7.0);
    EXPECT_TRUE(settings.value("ShowModemNames").toBool());
    EXPECT_EQ(settings.value("ConfigurationModePassword").toString(), "");
    // The access codes are read, never written.
    EXPECT_FALSE(settings.contains("FirstAccessCode"));
    // Searches the raw text, so neither a [Service] group nor a key with that word in it may have
    // been written.
    EXPECT_EQ(ReadAll(PreferencesFile()).find("Service"), std::string::npos);
}

TEST_F(PreferencesTest, ValuesOfOtherVersionsAreKeptAndTheWorkingDirectoryReachesTheFileCommands)
{
    WriteIni("[Preferences]\nShowModemNames=0\nShowNetworkWizard=1\nAutodetectPorts=false\nLogDays=3.5\n"
             "AutoloadSystemFile=true\nSystemFilename=/data/last.wqxd\nWorkingDir=/data/systems/\n");
    Start();
    // The stored values reach the main window during the start, before the dialog has been opened.
    EXPECT_EQ(form().Preferences.WorkingDir, "/data/systems/");
    EXPECT_TRUE(form().Preferences.AutoloadSystemFile);
    EXPECT_EQ(form().Preferences.SystemFilename, "/data/last.wqxd");

    // Cancel drops what was typed; the next show reads the stored values again.
    OpenDialog();
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxAutoload")->isChecked());
    Find<QLineEdit>("LabeledEditWorkingDir")->setText("/elsewhere/");
    Find<QPushButton>("cmdCancel")->click();
    OpenDialog();
    EXPECT_EQ(Find<QLineEdit>("LabeledEditWorkingDir")->text(), "/data/systems/");

    // A cancelled folder dialog leaves the edit; a chosen folder gets its trailing separator.
    std::vector<std::string> started;
    std::string answer;
    // The string carries the start folder in and the choice out. Returning false stands for
    // Cancel, which an empty answer selects here.
    prefs().ExecuteFolderDialog = [&](std::string& folder) {
        started.push_back(folder);
        if (answer.empty())
            return false;
        folder = answer;
        return true;
    };
    Find<QPushButton>("ButtonBrowse")->click();
    EXPECT_EQ(Find<QLineEdit>("LabeledEditWorkingDir")->text(), "/data/systems/");
    answer = "/data/new";
    Find<QPushButton>("ButtonBrowse")->click();
    // Both calls start from the text in the edit, which the cancelled first one left alone.
    EXPECT_EQ(started, (std::vector<std::string>{"/data/systems/", "/data/systems/"}));
    EXPECT_EQ(Find<QLineEdit>("LabeledEditWorkingDir")->text(), "/data/new/");
    // The folder is not checked: one that does not exist is kept as typed.
    Find<QCheckBox>("CheckBoxAutoload")->setChecked(false);
    Find<QPushButton>("cmdOK")->click();
    EXPECT_EQ(Stored("WorkingDir").toString(), "/data/new/");
    // OK updates the main window's copy as well as the file, so the change applies without a
    // restart.
    EXPECT_EQ(form().Preferences.WorkingDir, "/data/new/");
    EXPECT_FALSE(form().Preferences.AutoloadSystemFile);
    // This value and the three below it were not touched in the dialog, so OK must write them back
    // as they were read; LogDays keeps its fraction.
    EXPECT_EQ(Stored("ShowModemNames").toBool(), false);
    EXPECT_EQ(Stored("ShowNetworkWizard").toBool(), true);
    EXPECT_EQ(Stored("AutodetectPorts").toBool(), false);
    EXPECT_EQ(Stored("LogDays").toDouble(), 3.5);

    // The open command starts in it.
    std::string openedIn;
    // The comma expression records the start folder and then returns false, so the command ends as
    // if cancelled and no file is opened.
    form().ExecuteOpenDialog = [&](TFileDialogState& dialog) { return openedIn = dialog.InitialDir, false; };
    form().ExecuteAction("FileOpen");
    EXPECT_EQ(openedIn, "/data/new/");

    // Closing the main window stores the current system's file name.
    form().GetSystem()->SetFileName("/data/new/plant.wqxd");
    // Setting the file name may count as a change, so the flag is cleared before the window is
    // closed.
    form().GetSystem()->ResetModified();
    form().show();
    EXPECT_TRUE(form().close());
    EXPECT_EQ(Stored("SystemFilename").toString(), "/data/new/plant.wqxd");
}

TEST_F(PreferencesTest, TheCommandLineSelectsTheServiceModeByTheAccessCodes)
{
    const TAccessCodes defaults;
    const std::string hashed = HashPassword("gravelpit");
    // A code must match the whole command line exactly. A second argument, other letter case, or
    // one letter too few all give the normal mode.
    struct {
        std::vector<std::string> arguments;
        TServiceMode mode;
        int level;
    } const cases[] = {
        {{}, smNormal, 4},
        {{"glowbrickly"}, smMaintenance, 8},
        {{"plomvirk"}, smFactory, 9},
        {{"glowbrickly", "plant.wqxd"}, smNormal, 4},
        {{"GLOWBRICKLY"}, smNormal, 4},
        {{"glowbrickl"}, smNormal, 4},
        {{""}, smNormal, 4},
    };
    for (const auto& c : cases) {
        // Arguments are joined with commas, so a code followed by a file name becomes one longer
        // text that equals neither code.
        std::string joined;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            joined += (i ? "," : "") + c.arguments[i];
        EXPECT_EQ(ServiceModeOf(joined, defaults), c.mode) << joined;
        EXPECT_EQ(AccessLevelOf(c.mode), c.level);
    }
    // Equal codes: the factory mode wins. An empty code selects nothing, even without arguments.
    EXPECT_EQ(ServiceModeOf("same", TAccessCodes{"same", "same"}), smFactory);
    EXPECT_EQ(ServiceModeOf("", TAccessCodes{"", ""}), smNormal);
    // A code stored as a hash is checked as one.
    EXPECT_EQ(ServiceModeOf("gravelpit", TAccessCodes{hashed, "plomvirk"}), smMaintenance);
    // The stored hash itself is not accepted as the code, so reading the settings file is not
    // enough to enter the mode.
    EXPECT_EQ(ServiceModeOf(hashed, TAccessCodes{hashed, "plomvirk"}), smNormal);

    // The program: the first code alone gives the maintenance label.
    // Nothing secret reaches the debug output either.
    const wyx::test::TDebugOutputOn debug;
    // Capturing begins before the start, because the command line with its code is handled there.
    testing::internal::CaptureStderr();
    Start({"glowbrickly"});
    EXPECT_EQ(prefs().GetServiceMode(), smMaintenance);
    EXPECT_EQ(prefs().GetAccessLevel(), 8);
    form().resize(900, 600);
    form().show();
    QApplication::processEvents();
    auto* label = form().findChild<QLabel*>("LabelFactoryMode");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "  Maintenance Mode");
    wyx::test::Screenshot(&form(), "wyxpc_main_maintenance_mode");
    // Ended before new settings are written, so the next program reads them afresh.
    program_.reset();

    // Codes set in the settings replace the built-in ones.
    WriteIni("[Service]\nFirstAccessCode=" + hashed + "\nSecondAccessCode=quarrygate\n");
    // The built-in code that worked above now gives the normal mode, because the one in the
    // settings takes its place.
    Start({"glowbrickly"});
    EXPECT_EQ(prefs().GetServiceMode(), smNormal);
    program_.reset();
    Start({"gravelpit"});
    EXPECT_EQ(prefs().GetServiceMode(), smMaintenance);
    program_.reset();
    Start({"quarrygate"});
    EXPECT_EQ(prefs().GetServiceMode(), smFactory);
    EXPECT_EQ(form().Preferences.ServiceMode, smFactory);
    program_.reset();
    // Fetched after the last program has ended, so output from its shutdown is searched too.
    const std::string output = testing::internal::GetCapturedStderr();
    for (const char* code : {"glowbrickly", "gravelpit", "quarrygate"})
        EXPECT_EQ(output.find(code), std::string::npos) << code;
}

TEST_F(PreferencesTest, TheSetupModePasswordIsStoredAsItsHashAndAWrongOldOneChangesNothing)
{
    // An older version stored the password in the clear.
    WriteIni("[Preferences]\nConfigurationModeWantPassword=true\nConfigurationModePassword=stonecrop\n");
    // Nothing secret reaches the debug output either.
    const wyx::test::TDebugOutputOn debug;
    testing::internal::CaptureStderr();
    Start();
    form().show();
    OpenDialog();

    // A wrong old password: no dialog, nothing changes.
    dialogs_.QueueInput("stonecrap");
    // The answer has to be queued before the click, since the prompt is answered while the click
    // is being handled.
    Find<QPushButton>("ButtonSetPassword")->click();
    EXPECT_EQ(dialogs_.Last().caption, "Password request");
    EXPECT_EQ(dialogs_.Last().text, "Input old password to change");
    EXPECT_EQ(dialogs_.Last().initialValue, "");
    EXPECT_FALSE(prefs().ChangePasswordForm().isVisible());
    // Loading leaves a clear text password as it is; it turns into a hash when it is changed or
    // saved.
    EXPECT_EQ(prefs().Values.ConfigurationModePassword, "stonecrop");
    // Cancel changes nothing either.
    dialogs_.QueueInputCancel();
    Find<QPushButton>("ButtonSetPassword")->click();
    EXPECT_EQ(prefs().Values.ConfigurationModePassword, "stonecrop");

    // The password in the clear is still accepted as the old one; the two new ones must agree.
    dialogs_.QueueInput("stonecrop");
    int rounds = 0;
    // The click further down does not return while the password dialog is open, so the steps are
    // queued beforehand and run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        TChangePasswordForm& change = prefs().ChangePasswordForm();
        auto* first = change.findChild<QLineEdit*>("EditNewPassword");
        auto* second = change.findChild<QLineEdit*>("EditRetypePassword");
        auto* ok = change.findChild<QPushButton*>("ButtonOK");
        EXPECT_EQ(first->echoMode(), QLineEdit::Password);
        EXPECT_EQ(second->echoMode(), QLineEdit::Password);
        first->setText("lichenwall");
        second->setText("lichenwal");
        wyx::test::Screenshot(&change, "wyxpc_change_password");
        ok->click();
        // Counts whether the dialog stayed open after the mismatch. It also proves that the queued
        // steps ran at all, because rounds would otherwise still be 0.
        rounds += change.isVisible() ? 1 : 0;
        second->setText("lichenwall");
        ok->click();
    });
    Find<QPushButton>("ButtonSetPassword")->click();
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(dialogs_.Last().text, "The two passwords do not match!");
    const std::string stored = prefs().Values.ConfigurationModePassword;
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_EQ(stored.find("lichenwall"), std::string::npos);
    // The hash cannot be compared as text, so the test checks which password it accepts: the new
    // one and no longer the old.
    EXPECT_TRUE(PasswordMatches(stored, "lichenwall"));
    EXPECT_FALSE(PasswordMatches(stored, "stonecrop"));
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxWantPassword")->isChecked());
    // The dialog must not keep the typed password in memory once it has been handed over as a
    // hash.
    EXPECT_EQ(prefs().ChangePasswordForm().GetPassword(), "");

    // Clearing "Password required" asks for the password; a wrong one checks the box again.
    dialogs_.QueueInput("stonecrop");
    // The click clears the box first and the question follows, so a refusal has to tick it again.
    // The old password is wrong by now, although the change has not yet been written to the file.
    Find<QCheckBox>("CheckBoxWantPassword")->click();
    EXPECT_EQ(dialogs_.Last().caption, "Password Request");
    EXPECT_EQ(dialogs_.Last().text, "Input Setup mode password");
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxWantPassword")->isChecked());
    dialogs_.QueueInput("lichenwall");
    Find<QCheckBox>("CheckBoxWantPassword")->click();
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxWantPassword")->isChecked());

    Find<QPushButton>("cmdOK")->click();
    // The earlier steps changed just the values in memory; OK has now replaced the file's clear
    // text password with the hash.
    const std::string file = ReadAll(PreferencesFile());
    EXPECT_EQ(file.find("lichenwall"), std::string::npos);
    EXPECT_EQ(file.find("stonecrop"), std::string::npos);
    EXPECT_TRUE(PasswordMatches(FromQString(Stored("ConfigurationModePassword").toString()), "lichenwall"));
    EXPECT_FALSE(Stored("ConfigurationModeWantPassword").toBool());
    // Ends the program inside the capture, so that its last output is searched for the three
    // passwords as well.
    program_.reset();
    const std::string output = testing::internal::GetCapturedStderr();
    for (const char* secret : {"stonecrop", "stonecrap", "lichenwall"})
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
}

TEST_F(PreferencesTest, APasswordStoredInTheClearIsHashedByTheNextSave)
{
    WriteIni("[Preferences]\nConfigurationModePassword=stonecrop\n");
    Start();
    // Saves directly, without the dialog and without a password change, so the hashing must be
    // part of saving.
    prefs().SaveToRegistry();
    const std::string stored = FromQString(Stored("ConfigurationModePassword").toString());
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, "stonecrop"));
    // An empty entry does not match a stored password, and an empty stored one matches nothing but
    // an empty entry.
    EXPECT_FALSE(PasswordMatches(stored, ""));
    EXPECT_TRUE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches("", "x"));
    // A damaged hash matches nothing.
    EXPECT_FALSE(PasswordMatches(std::string(kPasswordHashPrefix) + "$argon2id$broken", "stonecrop"));
}

TEST_F(PreferencesTest, PreferencesThatCannotBeWrittenAreReportedAndTheDialogKeepsWhatWasTyped)
{
    // The config folder's first part is a file: nothing can be created below it.
    std::ofstream(config_.File("Zorva")) << "not a folder";
    // The start succeeds all the same, because it does not need to write the preferences.
    Start();
    form().show();
    OpenDialog();
    Find<QLineEdit>("LabeledEditWorkingDir")->setText("/data/typed/");
    Find<QPushButton>("cmdOK")->click();
    // After a failed write the dialog stays open with the typed folder, so the user can try again
    // or cancel.
    EXPECT_TRUE(prefs().isVisible());
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
    EXPECT_NE(dialogs_.Last().text.find("could not be written"), std::string::npos) << dialogs_.Last().text;
    EXPECT_EQ(Find<QLineEdit>("LabeledEditWorkingDir")->text(), "/data/typed/");
    Find<QPushButton>("cmdCancel")->click();

    // Closing is not held up by it.
    const size_t shown = dialogs_.Count();
    form().GetSystem()->ResetModified();
    EXPECT_TRUE(form().close());
    // The close tries to store the file name, fails and reports it again, but the window still
    // closes.
    EXPECT_GT(dialogs_.Count(), shown);
}
