/*
 * Turns a version resource and the values compiled into the build into caption and value pairs
 * ready for display. versionInfoRows assembles the list and passes the compile stamp and the
 * processor name through the two text helpers; no state is kept between calls.
 */
#include "AboutRows.h"

namespace version {

QString compileDateText(const QString& date, const QString& time)
{
    QString s = date + QStringLiteral(" at ") + time;
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    return s;
}

QString targetCpuText(const QString& cpu)
{
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("32 bit (i386)");
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("64 bit (x86_64)");
    return cpu;
}

QList<KeyValue> versionInfoRows(const VersionResource& resource, const BuildVersionData& build)
{
    auto str = [&](const char* key) { return resource.strings.value(QString::fromLatin1(key)); };
    const std::array<std::uint16_t, 4> fv = resource.fileVersion.value_or(std::array<std::uint16_t, 4>{});
    const QString fileVersion = QStringLiteral("%1.%2.%3.%4").arg(fv[0]).arg(fv[1]).arg(fv[2]).arg(fv[3]);
    // Two rows share the caption "Compiler", the toolkit first, so a caption alone does not
    // identify a row.
    return {
        {QStringLiteral("Company"), str("CompanyName")},
        {QStringLiteral("File Description"), str("FileDescription")},
        {QStringLiteral("Internal Name"), str("InternalName")},
        {QStringLiteral("Copyright"), str("LegalCopyright")},
        {QStringLiteral("Original Filename"), str("OriginalFilename")},
        {QStringLiteral("Product Name"), str("ProductName")},
        {QStringLiteral("Product Version"), str("ProductVersion")},
        {QStringLiteral("File Version"), fileVersion},
        {QStringLiteral("Comment"), str("Comments")},
        {QStringLiteral("Compiler"), QString::fromUtf8(build.toolkit)},
        {QStringLiteral("Compiler"), QString::fromUtf8(build.compiler)},
        {QStringLiteral("Compile Date"),
         compileDateText(QString::fromUtf8(build.compileDate), QString::fromUtf8(build.compileTime))},
        {QStringLiteral("Target CPU"), targetCpuText(QString::fromUtf8(build.targetCpu))},
    };
}

} // namespace version
