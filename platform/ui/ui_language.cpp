// The chosen language in the layer: Qt's translations of its own texts, and the lookup through
// which resource-file texts reach the chosen language.

#include "platform/ui/ui_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui {

static UiTextLookup g_textLookup = nullptr;

std::string translated_resource_text(const std::string &text)
{
    if (!g_textLookup || text.empty())
        return text;
    const char *found = g_textLookup(text.c_str());
    return found ? std::string(found) : text;
}

// Qt's catalogue of its own texts for the locale; where the region asked for has none (Debian
// ships Portuguese as pt_BR alone), another region's of the same language.
static std::unique_ptr<QTranslator> qt_translations(const QString &locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    QLocale wanted(locale);
    if (wanted.language() == QLocale::English || wanted.language() == QLocale::C)
        return nullptr;
    if (translator->load(wanted, "qtbase", "_", folder))
        return translator;
    const QString language = QLocale::languageToCode(wanted.language());
    const QStringList others = QDir(folder).entryList({"qtbase_" + language + "_*.qm"}, QDir::Files, QDir::Name);
    for (const QString &file : others)
        if (translator->load(file, folder))
            return translator;
    return nullptr;
}

}  // namespace ui

using namespace ui;

int ui_set_language(const char *locale, UiTextLookup text_of)
{
    static std::unique_ptr<QTranslator> installed;
    g_textLookup = text_of;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (!locale || !*locale || !QCoreApplication::instance())
        return 0;
    installed = qt_translations(QString::fromUtf8(locale));
    if (!installed)
        return 0;
    QCoreApplication::installTranslator(installed.get());
    return 1;
}
