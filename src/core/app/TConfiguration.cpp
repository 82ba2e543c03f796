/*
 * Builds the program's configuration: where its data, help, per-user configuration file, work
 * directory and database live, which language it speaks, which serial devices serve as ports, and
 * the numeric settings with their ranges. The constructor runs CreateSettings once, which settles
 * the language, makes missing folders (asking first where needed), probes the candidate devices
 * and reads the startup settings from the ini file. Ports are held in the settings as owned
 * TCommParameter objects. RefreshPorts keeps that list in step with the devices present, while
 * SelectPort and ReservePort hand out reservations, and a port's InUse flag keeps a second holder
 * off it. Log lines written before a log is set wait in a list until one is.
 */
#include "core/app/TConfiguration.h"

#include "core/app/DataDirectory.h"

#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/link/PortProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <utility>

namespace {

// "Entering" a directory: it exists and may be searched.
bool CanEnter(const QString& path) {
    const QFileInfo info(path);
    // An empty path never counts, whatever QFileInfo would make of it.
    return !path.isEmpty() && info.isDir() && info.isExecutable();
}

QString WithoutTrailingSlash(QString path) {
    // A lone "/" is kept so the root is never chopped to empty: "/data//" becomes "/data", while
    // "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

bool HasLanguageChoice(int storedValue) {
    // Stored values 1 to 9 and the US imperial value count as an explicit choice; 0 and any other
    // value do not.
    return (storedValue >= 1 && storedValue <= 9) || storedValue == Language::UsImperialValue;
}

} // namespace

TConfigurationEnvironment TConfigurationEnvironment::ForThisProcess() {
    TConfigurationEnvironment environment;
    environment.ExecutablePath = QCoreApplication::applicationFilePath();
    environment.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // TORVEX_EXTRA_DEVICES offers further devices for this run only (the demo's simulator).
    environment.PortCandidates = [] {
        QStringList names = PortProbe::DeviceNames();
        // The variable is read on each call. Its entries are split on ';', trimmed, and each is
        // added once after the probed device names; empty entries are skipped.
        for (const QString& device :
             qEnvironmentVariable("TORVEX_EXTRA_DEVICES").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!names.contains(device.trimmed())) {
                names << device.trimmed();
            }
        }
        return names;
    };
    environment.PortOpens = &PortProbe::CanOpen;
    environment.PortExists = [](const QString& device) { return QFileInfo::exists(device); };
    return environment;
}

TConfiguration::TConfiguration(TConfigurationEnvironment environment, Feedback& feedback)
    : m_environment(std::move(environment)), m_feedback(feedback) {
    const QFileInfo executable(m_environment.ExecutablePath);
    DataDirectory = DataDirectoryOf(m_environment.ExecutablePath);
    // Without a configured base name, the executable's file name up to its first dot is used:
    // "tool.bin.x" gives "tool".
    m_baseName = m_environment.BaseName.isEmpty() ? executable.fileName().section(QLatin1Char('.'), 0, 0)
                                                  : m_environment.BaseName;
    const QString documents = WithoutTrailingSlash(m_environment.DocumentsFolder);
    m_configurationDirectory = documents + QLatin1Char('/') + MakerFolder + QLatin1Char('/') + m_baseName;
    // Without a documents folder, the configuration directory is relative: the maker folder, then
    // the base name.
    if (documents.isEmpty()) {
        m_configurationDirectory = MakerFolder + QLatin1Char('/') + m_baseName;
    }
    HelpDirectory = DataDirectory + QStringLiteral("HelpFiles");

    CreateSettings();

    // Depends on CreateSettings having run, since the work directory and the temp file name both
    // come from it.
    DataFilePath = GetWorkDirectory() + QLatin1Char('/') + m_settings.TempFileName;
}

QString TConfiguration::ConfigurationFilePath() const {
    return m_configurationDirectory + QLatin1Char('/') + m_baseName + QStringLiteral(".config");
}

QString TConfiguration::TemplateConfigurationFilePath() const {
    return DataDirectory + m_baseName + QStringLiteral(".config");
}

QString TConfiguration::DatabaseDirectoryFor(const QString& workDirectory) {
    // Trailing slashes are dropped before joining, so "/w/" and "/w" both give "/w/" +
    // ProgramVersion + "/DataBase".
    return WithoutTrailingSlash(workDirectory) + QLatin1Char('/') + ProgramVersion + QStringLiteral("/DataBase");
}

void TConfiguration::UpdateDatabaseDirectory() {
    m_databaseDirectory = DatabaseDirectoryFor(GetWorkDirectory());
}

int TConfiguration::LanguageValueOf(const IniFile& file, int defaultValue) {
    const int value = file.ReadInteger(ConfigKey::Language, ConfigKey::LanguageValue, 0);
    // 0 stands for no value, so a stored 0 and a missing key both give the default.
    return value == 0 ? defaultValue : value;
}

QString TConfiguration::ReadWorkDir() const {
    if (!m_environment.WorkDirOverride.isEmpty()) {
        // An override wins over the file and has its trailing slashes dropped; a value from the
        // file is returned as stored.
        return WithoutTrailingSlash(m_environment.WorkDirOverride);
    }
    // An empty WorkDir would put the database at the file system's root; it means "not set".
    const QString workDir = m_settings.ConfigFile.ReadString(ConfigKey::General, ConfigKey::WorkDir, QString());
    return workDir.trimmed().isEmpty() ? m_configurationDirectory : workDir;
}

void TConfiguration::CreateSettings() {
    TSettingFields& s = m_settings;
    const QString configFilePath = ConfigurationFilePath();
    const QString templatePath = TemplateConfigurationFilePath();

    // Each run starts from these flags: the work directory is taken as usable until
    // CheckDatabaseDirectory finds otherwise.
    m_language.Reset();
    s.WorkDirUsable = true;
    s.LanguageProgrammatic = true;
    s.LanguageChanged = false;

    // The installation's language stands in wherever the per-user file names none,
    // also when that file exists but lacks the key.
    const int templateValue = IniFile(templatePath).ReadInteger(ConfigKey::Language, ConfigKey::LanguageValue, 0);
    if (templateValue != 0) {
        m_language.SetDefaultIndex(Language::IndexForValue(templateValue));
    }

    // An existing per-user file is used as it is. Otherwise a missing configuration directory is
    // made and the installation's template copied into it.
    if (QFileInfo::exists(configFilePath)) {
        s.ConfigFileUsable = true;
        s.ConfigFile.SetPath(configFilePath);
        m_language.Choose(LanguageValueOf(s.ConfigFile, m_language.DefaultIndex()));
    } else {
        if (!QFileInfo::exists(m_configurationDirectory)) {
            QDir().mkpath(m_configurationDirectory);
            if (CanEnter(m_configurationDirectory)) {
                s.ConfigFileUsable = QFile::copy(templatePath, configFilePath);
                if (s.ConfigFileUsable) {
                    s.ConfigFile.SetPath(configFilePath);
                }
            } else {
                s.ConfigFileUsable = false;
                // The language is not chosen yet, so this warning uses the default index.
                m_feedback.ShowMessage(MessageKind::Warning, Text(Record::Warning, m_language.DefaultIndex()),
                                       m_configurationDirectory + QLatin1Char('\r') +
                                           Text(Record::DirectoryCannotBeCreated, m_language.DefaultIndex()),
                                       MessageButtons::Ok);
            }
        }
    }
    // Index 0 means no language was chosen; the default fills it in.
    if (m_language.Index() == 0) {
        m_language.SetIndex(m_language.DefaultIndex());
    }

    m_feedback.LanguageChosen(m_language.Index());
    // The language is settled before this point, so the database warnings come in the chosen
    // language.
    CheckDatabaseDirectory(ReadWorkDir());

    // Also reached when the directory existed but the file did not. While the work directory is
    // usable, the template copy is tried again and the per-user path is used either way.
    if (s.WorkDirUsable && !s.ConfigFileUsable) {
        QFile::copy(templatePath, configFilePath); // a failed copy is fine: the first save creates the file
        s.ConfigFile.SetPath(configFilePath);
        s.ConfigFileUsable = true;
    }
    // Set in every case, so the settings file always points at the per-user path, even when its
    // directory could not be made.
    s.ConfigFile.SetPath(configFilePath);

    ProbePorts();

    s.PreviousPortIndex = 0;
    s.PortChoicesEnabled = !s.Ports.empty();

    s.WorkDirectory = ReadWorkDir();
    s.InitialWorkDir = s.WorkDirectory;
    UpdateDatabaseDirectory();

    ReadSettings(SettingKeys::Startup());
    const IniFile& file = s.ConfigFile;
    s.PauseSending = true; // the stored value counts only once the Delays page has been visited

    m_language.Choose(LanguageValueOf(file, m_language.DefaultIndex()));
    // ChooseLanguage writes to the file only when LanguageProgrammatic is false; it was set true
    // at the start of this method.
    if (HasLanguageChoice(m_language.StoredValue())) {
        ChooseLanguage(m_language.StoredValue());
        MarkLanguageProgrammatic();
    }

    if (m_environment.LanguageOverride != 0) {
        // The override changes only the language in use, not the file. GetLanguageIndex honours it
        // as well.
        m_language.Choose(m_environment.LanguageOverride);
    }
}

void TConfiguration::CheckDatabaseDirectory(const QString& workDirectory) {
    TSettingFields& s = m_settings;
    const QString databaseDirectory = DatabaseDirectoryFor(workDirectory);
    // An existing, searchable database folder needs nothing. With a work-directory override it is
    // made without asking; otherwise the user is asked, and a No marks the work directory
    // unusable.
    if (CanEnter(databaseDirectory)) {
        return;
    }
    bool create = !m_environment.WorkDirOverride.isEmpty();
    if (!create) {
        create = m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Warning),
                                        m_language.Text(Record::Directory) + databaseDirectory +
                                            m_language.Text(Record::NotFoundCreate),
                                        MessageButtons::YesNo) == MessageAnswer::Yes;
        if (!create) {
            s.WorkDirUsable = false;
            m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Warning),
                                   m_language.Text(Record::WorkDirAccessError), MessageButtons::Ok);
            return;
        }
    }
    // The result of mkpath is not used: whether the folder can be entered afterwards decides.
    QDir().mkpath(databaseDirectory);
    if (!CanEnter(databaseDirectory)) {
        s.WorkDirUsable = false;
        m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Warning),
                               databaseDirectory + QStringLiteral("\r") +
                                   m_language.Text(Record::DirectoryCannotBeCreated),
                               MessageButtons::Ok);
    }
}

QStringList TConfiguration::CandidateDevices() const {
    // Environment devices come first, then the ';'-separated entries of the file's Ports section,
    // trimmed and each added once: "a; b;;a" adds a and b.
    QStringList candidates = m_environment.PortCandidates ? m_environment.PortCandidates() : QStringList();
    const QString extra = m_settings.ConfigFile.ReadString(ConfigKey::Ports, ConfigKey::Devices, QString());
    for (const QString& device : extra.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString path = device.trimmed();
        if (!path.isEmpty() && !candidates.contains(path)) {
            candidates << path;
        }
    }
    return candidates;
}

void TConfiguration::AddPort(const QString& name) {
    TSettingFields& s = m_settings;
    auto port = std::make_unique<TCommParameter>(name);
    // Each setting is read from a section named after the device, with the port's own default as
    // the fallback.
    port->SetBaud(s.ConfigFile.ReadInteger(name, ConfigKey::Baud, port->Baud));
    port->SetDataBits(s.ConfigFile.ReadInteger(name, ConfigKey::DataBits, port->DataBits));
    port->SetStopBitsFromText(s.ConfigFile.ReadString(name, ConfigKey::StopBits, port->StopBitsAsText()));
    port->SetParityFromText(s.ConfigFile.ReadString(name, ConfigKey::Parity, port->ParityAsText()));
    s.Ports.push_back(std::move(port));
}

void TConfiguration::ProbePorts() {
    TSettingFields& s = m_settings;
    m_deviceCandidates = CandidateDevices();
    for (const QString& name : m_deviceCandidates) {
        // A device that does not open, and every device when no open check is set, goes to the
        // refused list and gets no port.
        if (!m_environment.PortOpens || !m_environment.PortOpens(name)) {
            m_refusedDevices << name;
            continue;
        }
        AddPort(name);
        // Each device that opens overwrites the standard-port settings in turn, so the last one
        // decides. An empty standard port disables the setting.
        s.StandardPortEnabled = s.ConfigFile.ReadBool(name, ConfigKey::StandardPortEnabled, false);
        s.StandardPort = s.ConfigFile.ReadString(name, ConfigKey::StandardPort, QString());
        if (s.StandardPort.isEmpty()) {
            s.StandardPortEnabled = false;
        }
    }
}

bool TConfiguration::RefreshPorts() {
    TSettingFields& s = m_settings;
    auto& ports = s.Ports;
    // Remembers the port shown at PreviousPortIndex by name, so it can be found again after ports
    // come and go.
    const int shownIndex = s.PreviousPortIndex;
    const QString shown =
        shownIndex >= 0 && shownIndex < PortCount() ? ports[std::size_t(shownIndex)]->Name : QString();
    const QStringList candidates = CandidateDevices();
    m_deviceCandidates = candidates;
    const auto present = [&](const QString& device) {
        // A device is present while it is still a candidate and, when an existence check is set,
        // it exists.
        return candidates.contains(device) && (!m_environment.PortExists || m_environment.PortExists(device));
    };
    bool changed = false;
    // A port a window holds stays: the window's reservation points at it, and the window waits
    // for its adapter to come back.
    for (auto port = ports.begin(); port != ports.end();) {
        if (!(*port)->InUse && !present((*port)->Name)) {
            // A departed port keeps its object, so a device that comes back gets the same object
            // with its serial settings instead of a new one read from the file.
            m_departedPorts.push_back(std::move(*port));
            port = ports.erase(port);
            changed = true;
        } else {
            ++port;
        }
    }
    // A refused device that vanished is forgotten, so it is tried again when it returns.
    m_refusedDevices.removeIf([&](const QString& device) { return !present(device); });
    const QStringList listed = PortNames();
    for (const QString& name : candidates) {
        // Refused devices that are still present are not tried again on every refresh.
        if (listed.contains(name) || m_refusedDevices.contains(name) || !present(name)) {
            continue;
        }
        if (!m_environment.PortOpens || !m_environment.PortOpens(name)) {
            m_refusedDevices << name;
            continue;
        }
        const auto departed =
            std::find_if(m_departedPorts.begin(), m_departedPorts.end(),
                         [&](const std::unique_ptr<TCommParameter>& port) { return port->Name == name; });
        if (departed != m_departedPorts.end()) {
            ports.push_back(std::move(*departed));
            m_departedPorts.erase(departed);
        } else {
            AddPort(name);
        }
        changed = true;
    }
    if (changed) {
        // Ports A, B, C showing B at index 1: if A departs, B is found at 0 and that becomes the
        // index; if B itself departs, indexOf gives -1 and 0 is used.
        const int at = static_cast<int>(PortNames().indexOf(shown));
        s.PreviousPortIndex = at >= 0 ? at : 0;
        s.PortChoicesEnabled = !ports.empty();
    }
    return changed;
}

QStringList TConfiguration::PortNames() const {
    QStringList names;
    for (const auto& port : m_settings.Ports) {
        names << port->Name;
    }
    return names;
}

PortReservation TConfiguration::ReservePort(const QString& name) {
    for (const auto& port : m_settings.Ports) {
        if (port->Name == name) {
            // Two holders of one port would give it back twice: the second asks in vain.
            return port->InUse ? PortReservation() : PortReservation(*port);
        }
    }
    // An unknown name gives an empty reservation.
    return {};
}

QStringList TConfiguration::FreePortNames() const {
    QStringList free;
    for (const auto& port : m_settings.Ports) {
        if (!port->InUse) {
            free << port->Name;
        }
    }
    // The port chosen last, when free, moves to the front of the offer: A, B, C with B chosen last
    // gives B, A, C.
    if (free.removeOne(m_lastChosenPort)) {
        free.prepend(m_lastChosenPort);
    }
    return free;
}

PortReservation TConfiguration::SelectPort() {
    // Refreshed first so that a newly plugged adapter can be offered.
    RefreshPorts();
    // A listed standard port is reserved without asking; if it is in use, the reservation is empty
    // and the user is not asked. A standard port that is not listed leads to the question below.
    if (m_settings.StandardPortEnabled) {
        for (const auto& port : m_settings.Ports) {
            if (port->Name == m_settings.StandardPort) {
                return ReservePort(port->Name);
            }
        }
    }
    const std::optional<QString> chosen = m_feedback.ChoosePort(FreePortNames());
    // A cancelled choice gives an empty reservation. The name chosen is remembered to order the
    // next offer.
    if (!chosen) {
        return {};
    }
    m_lastChosenPort = *chosen;
    return ReservePort(*chosen);
}

int TConfiguration::GetEepromWriteDelay() const {
    return Number(SettingKeys::EEpromWrite);
}

int TConfiguration::GetGapForNewPage() const {
    return Number(SettingKeys::GapForNewPage);
}

int TConfiguration::GetParameterReadTimeout() const {
    return Number(SettingKeys::ParameterRead);
}

QString TConfiguration::GetWorkDirectory() const {
    return WithoutTrailingSlash(m_settings.WorkDirectory);
}

int TConfiguration::GetPicturesPerFile() const {
    return Number(SettingKeys::PicturesPerFile);
}

int TConfiguration::GetLengthOfPicture() const {
    return Number(SettingKeys::LengthOfPicture);
}

int TConfiguration::GetDrawSpeed() const {
    return Number(SettingKeys::DrawSpeed);
}

double TConfiguration::GetCurveMaxV() const {
    return SettingKeys::CurveMaxV.Value(m_settings.CurveMaxV);
}

double TConfiguration::GetCurveMinV() const {
    return SettingKeys::CurveMinV.Value(m_settings.CurveMinV);
}

int TConfiguration::Number(const TSettingKey& key) const {
    // Typed values are kept as typed; the range applies here too, so no getter ever hands out
    // a value the dialog would not accept.
    return static_cast<int>(key.Value(m_settings.*key.Text));
}

void TConfiguration::ReadSettings(const std::vector<const TSettingKey*>& keys) {
    for (const TSettingKey* key : keys) {
        key->Read(m_settings.ConfigFile, m_settings);
        if (!key->IsNumber()) {
            continue;
        }
        // Clamped texts are rewritten in the settings, so later getters and saves see the limited
        // value.
        QString& text = m_settings.*key->Text;
        bool clamped = false;
        const double value = key->Value(text, &clamped);
        if (clamped) {
            // A value edited into the file beyond what the dialog accepts (a reply timeout of
            // days) is used at the nearest end of the range, and the log says so.
            const QString limited = QString::number(value, 'g', 12);
            Log(QStringLiteral("Configuration: %1=%2 is outside %3..%4, %5 is used")
                    .arg(key->Key, text.trimmed(), QString::number(key->Minimum), QString::number(key->Maximum),
                         limited));
            text = limited;
        }
    }
}

void TConfiguration::SetLog(std::function<void(const QString&)> log) {
    m_log = std::move(log);
    // Waiting lines go to a log once, in order, and are then dropped. Setting an empty log keeps
    // them waiting.
    if (m_log) {
        for (const QString& line : std::exchange(m_pendingLog, {})) {
            m_log(line);
        }
    }
}

void TConfiguration::Log(const QString& line) {
    if (m_log) {
        m_log(line);
    } else {
        m_pendingLog << line; // the log starts after the configuration: its lines wait for it
    }
}

int TConfiguration::GetLanguageIndex() const {
    // Reads the file on each call rather than the language in use, so a choice stored meanwhile is
    // seen; an override still wins.
    if (m_environment.LanguageOverride != 0) {
        return Language::IndexForValue(m_environment.LanguageOverride);
    }
    return Language::IndexForValue(LanguageValueOf(m_settings.ConfigFile, m_language.DefaultIndex()));
}

void TConfiguration::ChooseLanguage(int storedValue) {
    m_language.Choose(storedValue);
    // The value is written only when the choice did not come from the program. Either way, later
    // choices are treated as the user's, and LanguageChanged is set.
    if (!m_settings.LanguageProgrammatic) {
        m_settings.ConfigFile.WriteInteger(ConfigKey::Language, ConfigKey::LanguageValue, storedValue);
    }
    m_settings.LanguageProgrammatic = false;
    m_settings.LanguageChanged = true;
}

bool TConfiguration::IsVerifyAfterWrite() const {
    return m_settings.ConfigFile.ReadBool(QStringLiteral("General"), QStringLiteral("VerifyWrite"), false);
}

bool TConfiguration::SetVerifyAfterWrite(bool verify) {
    return m_settings.ConfigFile.WriteBool(QStringLiteral("General"), QStringLiteral("VerifyWrite"), verify);
}

QString TConfiguration::GetExportDirectory() const {
    const QString stored =
        m_settings.ConfigFile.ReadString(QStringLiteral("General"), QStringLiteral("ExportFolder"), QString());
    // A stored folder that is missing or no longer a directory falls back to the work directory.
    return stored.isEmpty() || !QFileInfo(stored).isDir() ? GetWorkDirectory() : stored;
}

bool TConfiguration::SetExportDirectory(const QString& directory) {
    return m_settings.ConfigFile.WriteString(QStringLiteral("General"), QStringLiteral("ExportFolder"), directory);
}
