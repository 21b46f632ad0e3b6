/*
 * Gathers the running program's version data and hands it out whole as a VersionResource or cut
 * down to four numbers as a TVersRec. A resource set by a test wins on every platform; without
 * one, Windows reads the executable's own file and other platforms copy the build data. Nothing is
 * cached, so setting or lifting the override takes effect on the next call. GetVersionRec goes
 * through readVersionResource and so follows the override as well.
 */
#include "VersionInfo.h"

#include "VersionData.h"

#ifdef _WIN32
#include <windows.h>
#include <vector>
#endif

namespace version {
namespace {

// An empty optional means no override. An override whose fileVersion is itself empty is something
// else: it plays an executable that cannot be read.
std::optional<VersionResource>& testOverride()
{
    static std::optional<VersionResource> resource;
    return resource;
}

#ifdef _WIN32
// Reads the fixed file version and the string table 0409/04E4 of the running executable.
VersionResource readWin32Resource()
{
    VersionResource res;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0)
        return res;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return res;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data()))
        return res;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed
        && len >= sizeof(VS_FIXEDFILEINFO)) {
        res.fileVersion = std::array<std::uint16_t, 4>{
            HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
            HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    }
    // Only the keys of the build data are used here, as the list of names to ask for; a name the
    // resource lacks is left out of the map.
    for (const auto& [key, value] : buildVersionData().strings) {
        (void)value;
        const std::wstring sub = L"\\StringFileInfo\\040904E4\\" + QString::fromLatin1(key).toStdWString();
        wchar_t* text = nullptr;
        if (VerQueryValueW(data.data(), sub.c_str(), reinterpret_cast<void**>(&text), &len) && text)
            res.strings.insert(QString::fromLatin1(key), QString::fromWCharArray(text));
    }
    return res;
}
#endif

} // namespace

VersionResource readVersionResource()
{
    if (testOverride())
        return *testOverride();
#ifdef _WIN32
    return readWin32Resource();
#else
    const BuildVersionData& data = buildVersionData();
    VersionResource res;
    res.fileVersion = data.fileVersion;
    for (const auto& [key, value] : data.strings)
        res.strings.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return res;
#endif
}

void setVersionResourceForTesting(std::optional<VersionResource> resource)
{
    testOverride() = std::move(resource);
}

TVersRec GetVersionRec()
{
    TVersRec rec;
    if (const auto fixed = readVersionResource().fileVersion) {
        rec.Major = (*fixed)[0];
        rec.Minor = (*fixed)[1];
        rec.Revision = (*fixed)[2];
        rec.Build = (*fixed)[3];
    }
    return rec;
}

} // namespace version
