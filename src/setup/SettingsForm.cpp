// The settings dialog and the preferences it holds, stored with QSettings in the user's config
// folder; the setup-mode password only ever as its salted hash.

#include "setup/SettingsForm.h"

#include <QFileDialog>
#include <QSettings>
#include <QShowEvent>
#include <sodium.h>

#include "foundation/Dialogs.h"
#include "foundation/Paths.h"
#include "model/MPropertyList.h"
#include "platform/Exception.h"
#include "protocol/PasswordHash.h"
#include "setup/FormChangePassword.h"
#include "ui_SettingsForm.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Keeps the preferences in Values and moves them between an INI file and the dialog's controls.
// Loading runs in the constructor and again whenever the program shows the dialog: file to Values,
// Values to controls, then the Changed callback. OK goes the other way, and the dialog closes only
// after the file is written. A new password goes into Values as a hash at once but reaches the
// file only with the next save.
constexpr const char* kPreferencesGroup = "Preferences";
constexpr const char* kServiceGroup = "Service";

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret)
{
    // sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
    // again.
    if (!secret.empty())
        sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

std::string Text(const QSettings& settings, const char* key, const std::string& fallback)
{
    // An invalid value means the key is missing. A key stored with an empty text is valid and
    // gives that empty text, not the fallback.
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    // An INI value with unquoted commas reads as a list; the text is what was written.
    if (value.typeId() == QMetaType::QStringList)
        return FromQString(value.toStringList().join(QLatin1Char(',')));
    return FromQString(value.toString());
}

bool Flag(const QSettings& settings, const char* key, bool fallback)
{
    const QVariant value = settings.value(key);
    return value.isValid() ? value.toBool() : fallback;
}

}  // namespace

TPreferences::TPreferences(std::vector<std::string> arguments, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Preferences>()), arguments_(std::move(arguments))
{
    ui->setupUi(this);
    // Owned twice, by this pointer and as a Qt child. The member is destroyed before the QDialog
    // base deletes its children, and the form takes itself out of the child list then, so it is
    // deleted once.
    changePassword_ = std::make_unique<TChangePasswordForm>(this);
    // Returns false on cancel and leaves the folder as it was.
    ExecuteFolderDialog = [this](std::string& folder) {
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), ToQString(folder));
        if (chosen.isEmpty())
            return false;
        folder = FromQString(chosen);
        return true;
    };
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(ui->ButtonBrowse, &QPushButton::clicked, this, [this] { ButtonBrowseClick(); });
    connect(ui->ButtonSetPassword, &QPushButton::clicked, this, [this] { ButtonSetPasswordClick(); });
    // clicked and not toggled: setting the box from code, as WriteControls does, must not ask for
    // the password.
    connect(ui->CheckBoxWantPassword, &QCheckBox::clicked, this, [this] { CheckBoxWantPasswordClick(); });
    LoadFromRegistry();
}

TPreferences::~TPreferences() { Wipe(Values.ConfigurationModePassword); }

void TPreferences::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; reloading then would discard what was typed. A show by the program does reload,
    // which drops edits and a new password left over from a cancelled run.
    if (!event->spontaneous())
        LoadFromRegistry();
}

void TPreferences::LoadFromRegistry()
{
    QSettings settings(ToQString(PreferencesFile()), QSettings::IniFormat);
    settings.beginGroup(kPreferencesGroup);
    const TPreferenceValues defaults;
    Values.ModemPropertiesAutoShow = Flag(settings, "ModemPropertiesAutoShow", defaults.ModemPropertiesAutoShow);
    Values.ShowModemNames = Flag(settings, "ShowModemNames", defaults.ShowModemNames);
    Values.ShowNetworkWizard = Flag(settings, "ShowNetworkWizard", defaults.ShowNetworkWizard);
    Values.CopyDefaultSettings = Flag(settings, "CopyDefaultSettings", defaults.CopyDefaultSettings);
    Values.ConfigurationModeWantPassword =
        Flag(settings, "ConfigurationModeWantPassword", defaults.ConfigurationModeWantPassword);
    Values.AutoloadSystemFile = Flag(settings, "AutoloadSystemFile", defaults.AutoloadSystemFile);
    // Overwritten first, since assigning a new string does not clear the old bytes.
    Wipe(Values.ConfigurationModePassword);
    Values.ConfigurationModePassword = Text(settings, "ConfigurationModePassword", {});
    Values.SystemFilename = Text(settings, "SystemFilename", defaults.SystemFilename);
    Values.AutodetectPorts = Flag(settings, "AutodetectPorts", defaults.AutodetectPorts);
    bool ok = false;
    // ok is false for a missing key as well as for text that is no number, so both give the
    // default of 7; a stored 0 is kept.
    const double days = settings.value("LogDays").toDouble(&ok);
    Values.LogDays = ok ? days : defaults.LogDays;
    Values.WorkingDir = Text(settings, "WorkingDir", GetExeDirectory());
    settings.endGroup();

    // The access codes are only read: they are set where the program is installed.
    settings.beginGroup(kServiceGroup);
    const TAccessCodes codes;
    AccessCodes.First = Text(settings, "FirstAccessCode", codes.First);
    AccessCodes.Second = Text(settings, "SecondAccessCode", codes.Second);
    settings.endGroup();

    // The controls are filled before Changed runs, so a listener finds Values and the dialog in
    // agreement.
    WriteControls();
    if (Changed)
        Changed();
}

void TPreferences::SaveToRegistry()
{
    // A password an older version stored in the clear is stored as its hash from now on.
    if (!Values.ConfigurationModePassword.empty() && !IsPasswordHash(Values.ConfigurationModePassword)) {
        std::string hash = HashPassword(Values.ConfigurationModePassword);
        // An empty hash means that hashing failed. The exception comes before the settings are
        // opened, so the stored password stays as it was.
        if (hash.empty())
            throw Exception("The setup mode password cannot be stored.");
        Wipe(Values.ConfigurationModePassword);
        Values.ConfigurationModePassword = std::move(hash);
    }
    const std::string path = PreferencesFile();
    QSettings settings(ToQString(path), QSettings::IniFormat);
    settings.beginGroup(kPreferencesGroup);
    settings.setValue("ModemPropertiesAutoShow", Values.ModemPropertiesAutoShow);
    settings.setValue("ShowModemNames", Values.ShowModemNames);
    settings.setValue("ShowNetworkWizard", Values.ShowNetworkWizard);
    settings.setValue("CopyDefaultSettings", Values.CopyDefaultSettings);
    settings.setValue("ConfigurationModeWantPassword", Values.ConfigurationModeWantPassword);
    settings.setValue("AutoloadSystemFile", Values.AutoloadSystemFile);
    settings.setValue("ConfigurationModePassword", ToQString(Values.ConfigurationModePassword));
    settings.setValue("WorkingDir", ToQString(Values.WorkingDir));
    settings.setValue("AutodetectPorts", Values.AutodetectPorts);
    settings.setValue("LogDays", Values.LogDays);
    // Asked for at the moment of saving, so the file names the system file that is open now and
    // not the one read at load time; without a callback an empty name is stored.
    Values.SystemFilename = CurrentSystemFileName ? CurrentSystemFileName() : std::string();
    settings.setValue("SystemFilename", ToQString(Values.SystemFilename));
    settings.endGroup();
    // setValue only changes the copy in memory. sync forces the write, and only after it does
    // status() tell whether the file could be written.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Exception("The preferences could not be written to " + path + ".");
}

void TPreferences::WriteControls()
{
    ui->CheckBoxModemPropertiesAutoShow->setChecked(Values.ModemPropertiesAutoShow);
    ui->CheckBoxCopyDefaultSettings->setChecked(Values.CopyDefaultSettings);
    ui->CheckBoxWantPassword->setChecked(Values.ConfigurationModeWantPassword);
    ui->CheckBoxAutoload->setChecked(Values.AutoloadSystemFile);
    ui->LabeledEditWorkingDir->setText(ToQString(Values.WorkingDir));
}

void TPreferences::ReadControls()
{
    // ShowModemNames, ShowNetworkWizard, AutodetectPorts and LogDays have no control here and go
    // back to the file as Values holds them.
    Values.ModemPropertiesAutoShow = ui->CheckBoxModemPropertiesAutoShow->isChecked();
    Values.CopyDefaultSettings = ui->CheckBoxCopyDefaultSettings->isChecked();
    Values.ConfigurationModeWantPassword = ui->CheckBoxWantPassword->isChecked();
    Values.AutoloadSystemFile = ui->CheckBoxAutoload->isChecked();
    SetWorkingDir(FromQString(ui->LabeledEditWorkingDir->text()));
    // Throws when the write fails; Changed is then not called, although Values already holds the
    // typed settings.
    SaveToRegistry();
    if (Changed)
        Changed();
}

TServiceMode TPreferences::GetServiceMode() const
{
    std::string joined;
    // Starts at 1 because the first argument is the program name: {"prog", "a", "b"} gives "a,b".
    for (size_t i = 1; i < arguments_.size(); ++i)
        joined += (i > 1 ? "," : "") + arguments_[i];
    const TServiceMode mode = ServiceModeOf(joined, AccessCodes);
    // The joined text may contain an access code.
    Wipe(joined);
    return mode;
}

int TPreferences::GetAccessLevel() const { return AccessLevelOf(GetServiceMode()); }

void TPreferences::cmdOKClick()
{
    // A failed write keeps the dialog open with what was typed.
    try {
        ReadControls();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
        return;
    }
    accept();
}

void TPreferences::cmdCancelClick() { reject(); }

void TPreferences::ButtonBrowseClick()
{
    // Starts from the text in the field, which may not be saved yet. The result also goes only
    // into the field and is stored with OK.
    std::string folder = FromQString(ui->LabeledEditWorkingDir->text());
    if (!ExecuteFolderDialog || !ExecuteFolderDialog(folder))
        return;
    // The folder is kept with a closing slash: "/home/x" becomes "/home/x/", while "/" stays as it
    // is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    ui->LabeledEditWorkingDir->setText(ToQString(folder));
}

void TPreferences::ButtonSetPasswordClick()
{
    // The exception must end here, because Qt does not support exceptions that leave a slot and
    // pass through its event loop.
    try {
        ChangePassword();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

void TPreferences::ChangePassword()
{
    std::string old;
    const bool confirmed = InputPassword("Password request", "Input old password to change", old);
    // A cancelled prompt counts as no match, whatever text it left behind.
    const bool matches = confirmed && PasswordMatches(Values.ConfigurationModePassword, old);
    Wipe(old);
    if (!matches)
        return;
    // Cleared before showing so that no earlier entry appears, and again once the password is
    // copied out, so that the form does not keep it.
    changePassword_->ClearPasswords();
    const bool accepted = changePassword_->exec() == QDialog::Accepted;
    std::string password = changePassword_->GetPassword();
    changePassword_->ClearPasswords();
    if (accepted) {
        ui->CheckBoxWantPassword->setChecked(true);
        std::string hash = HashPassword(password);
        // An empty hash is an error only when a password was typed; an empty password may be
        // stored as empty, which means none. The wipe is repeated here because the exception skips
        // the one at the end.
        if (hash.empty() && !password.empty()) {
            Wipe(password);
            throw Exception("The setup mode password cannot be stored.");
        }
        Wipe(Values.ConfigurationModePassword);
        Values.ConfigurationModePassword = std::move(hash);
    }
    Wipe(password);
}

void TPreferences::CheckBoxWantPasswordClick()
{
    // The click has already changed the box. The password is needed only to switch off a
    // protection that Values says is on; ticking the box, or clearing it before that setting was
    // saved, is free.
    if (!Values.ConfigurationModeWantPassword || ui->CheckBoxWantPassword->isChecked())
        return;
    std::string typed;
    const bool confirmed = InputPassword("Password Request", "Input Setup mode password", typed);
    const bool matches = confirmed && PasswordMatches(Values.ConfigurationModePassword, typed);
    Wipe(typed);
    // Puts the tick back after a wrong or cancelled entry; setChecked emits no clicked, so this
    // handler does not run again. After a match the box stays clear, and Values follows only with
    // OK.
    if (!matches)
        ui->CheckBoxWantPassword->setChecked(true);
}

}  // namespace wyx
