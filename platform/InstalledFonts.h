#pragma once

class QString;

namespace tavrin::platform {

// Whether a font of exactly this family is installed: a family name of the font itself, in any of its
// languages, and never a name the font system only maps onto another font (an alias such as
// "Times New Roman" for Liberation Serif). Asked of the font system's cache, without matching.
bool FontFamilyInstalled(const QString& family);

} // namespace tavrin::platform
