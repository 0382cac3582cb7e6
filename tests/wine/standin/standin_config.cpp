// Settings and log of the stand-in browser control (see standin_config.h).
#include "tests/wine/standin/standin_config.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace standin {
namespace {

const char kSettingsKey[] = "Software\\SuiteTests\\StandIn";

// GetEnvironmentVariableA returns the length without the terminator when the value fits, and the
// size it needs when it does not, hence the test against the buffer size. An unset, empty or
// over-long variable gives false, and Setting then turns to the registry.
bool EnvText(const char* name, std::string* out) {
    char buf[2048];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return false;
    out->assign(buf, n);
    return true;
}

// Reads a value as text: REG_SZ as it stands, REG_DWORD in decimal.
bool RegText(const char* name, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = false;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size < 4096) {
        // The extra zero byte ends the text, because a registry string may be stored without its
        // terminator.
        std::vector<BYTE> data(size + 1, 0);
        if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            if (type == REG_DWORD && size == sizeof(DWORD)) {
                DWORD v;
                memcpy(&v, data.data(), sizeof v);
                *out = std::to_string(v);
                ok = true;
            } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
                *out = reinterpret_cast<const char*>(data.data());
                ok = true;
            }
        }
    }
    RegCloseKey(key);
    return ok;
}

// The environment wins over the registry. When neither has the value, out is left untouched, and
// so the defaults in Config survive ReadConfig.
bool Setting(const char* env, const char* reg, std::string* out) {
    return EnvText(env, out) || RegText(reg, out);
}

// The result tells whether the setting is present, not whether it is a number: "12" gives 12,
// while "abc" gives 0 and still returns true.
bool NumberSetting(const char* env, const char* reg, DWORD* out) {
    std::string text;
    if (!Setting(env, reg, &text)) return false;
    *out = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

Config ReadConfig() {
    Config c;
    Setting("STANDIN_LOG", "LogFile", &c.log_file);
    Setting("STANDIN_REFUSE", "RefuseAddress", &c.refuse);
    NumberSetting("STANDIN_FAIL_COMMAND", "FailCommand", &c.fail_command);
    // Presence is kept apart from the number because 0 is itself a frame count that can be asked
    // for.
    c.frames_set = NumberSetting("STANDIN_FRAMES", "Frames", &c.frames);
    DWORD instant = 0;
    NumberSetting("STANDIN_INSTANT", "Instant", &instant);
    c.instant = instant != 0;
    NumberSetting("STANDIN_DELAY_MS", "DocumentDelay", &c.delay_ms);
    return c;
}

// Counting starts at 1, so the default fail_command of 0 matches no normal count. 0 is also the
// result when the key can be neither opened nor created.
DWORD NextCommandNumber() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD count = 0, type = 0, size = sizeof count;
    if (RegQueryValueExA(key, "CommandCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        // A missing value, one of another type or one too large for a DWORD restarts the count, so
        // this call returns 1.
        count = 0;
    }
    ++count;
    RegSetValueExA(key, "CommandCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(key);
    return count;
}

void LogLine(const std::string& line) {
    const Config c = ReadConfig();
    if (c.log_file.empty()) return;
    // FILE_APPEND_DATA without general write access makes each write land at the end of the file,
    // and the share flags let several processes keep the same log open.
    HANDLE f = CreateFileA(c.log_file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

// The first call measures and the second converts. Passing -1 as the length counts the terminator
// in n, so the buffer is a complete C string. Characters the code page lacks are replaced;
// AnsiHolds can tell that beforehand.
std::string Narrow(const wchar_t* text) {
    if (!text || !*text) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::vector<char> buf(n);
    WideCharToMultiByte(CP_ACP, 0, text, -1, buf.data(), n, nullptr, nullptr);
    return std::string(buf.data());
}

std::string Utf8(const wchar_t* text) {
    if (!text || !*text) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::vector<char> buf(n);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buf.data(), n, nullptr, nullptr);
    return std::string(buf.data());
}

std::string Utf8FromAnsi(const std::string& text) {
    if (text.empty()) return std::string();
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::string();
    std::vector<wchar_t> buf(n);
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buf.data(), n);
    return Utf8(buf.data());
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::vector<wchar_t> buf(n);
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, buf.data(), n);
    return std::wstring(buf.data());
}

// Measures without converting. WC_NO_BEST_FIT_CHARS makes a character that has only a look-alike
// in the code page count as lost too.
bool AnsiHolds(const wchar_t* text) {
    if (!text || !*text) return true;
    BOOL lost = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lost) > 0 && !lost;
}

std::string Hex32(unsigned long value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", value);
    return buf;
}

}  // namespace standin
