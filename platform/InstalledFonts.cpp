#include "platform/InstalledFonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#ifdef TAVRIN_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tavrin::platform {

bool FontFamilyInstalled(const QString& family) {
#ifdef TAVRIN_HAVE_FONTCONFIG
    // Listing, unlike matching, applies no substitution: only fonts that carry the name answer. The
    // toolkit's own list would miss a family name given in a font's second language ("標楷體" beside
    // its English name), which fontconfig keeps as a mere alias.
    if (FcInit()) {
        const QByteArray name = family.toUtf8();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
        const bool found = fonts && fonts->nfont > 0;
        if (fonts)
            FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return found;
    }
#endif
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace tavrin::platform
