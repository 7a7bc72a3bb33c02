/*
 * Opens font faces with FreeType and answers with metrics divided by the em size, so a caller
 * multiplies by a font size to get lengths. Requests by name go through a cache of opened files
 * and fall back to one shared default face, which fontconfig picks. Glyph lookups are cached per
 * font, and the cairo face used for drawing is made from the same FreeType face on first use, so
 * measuring and drawing agree.
 */
#include "engine/render/Font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <map>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

namespace engine::render {

namespace {

FT_Library library() {
    // The initialiser runs once; a failed start is remembered as null, so it is logged once and
    // open() then returns nullptr.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log("Font: FreeType did not start; text is measured by estimate and not drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// The file and face index of an installed sans-serif face that covers Japanese, or "" when none does.
std::pair<std::string, int> findCjkFace() {
    std::pair<std::string, int> found{"", 0};
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK JP:lang=ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcCharSet* chars = nullptr;
        int index = 0;
        // fontconfig always names some face; only one that has kana and kanji will do.
        bool covers = FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
                      FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x65E5);
        // `file` points into the pattern, so it is copied into `found` before the pattern is
        // destroyed.
        if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = {reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

bool noFontForTesting = false;

// Called for every character measured: no allocation.
bool isFontFile(std::string_view name) {
    auto endsWith = [&](std::string_view suffix) {
        if (name.size() < suffix.size()) return false;
        for (size_t i = 0; i < suffix.size(); ++i) {
            char c = name[name.size() - suffix.size() + i];
            // Folds ASCII capitals, so "A.TTF" matches; the suffixes passed in must be lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i]) return false;
        }
        return true;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

}  // namespace

struct Font::Faces {
    FT_Face face = nullptr;
    cairo_font_face_t* cairo = nullptr;
    ~Faces() {
        // The cairo face is built on the FreeType face, so it is released first.
        if (cairo) cairo_font_face_destroy(cairo);
        if (face) FT_Done_Face(face);
    }
};

// Defined here because Faces is an incomplete type in the header.
Font::~Font() = default;

std::unique_ptr<Font> Font::open(const std::string& file, int faceIndex) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    std::unique_ptr<Font> font(new Font());
    font->faces_ = std::make_unique<Faces>();
    if (FT_New_Face(lib, file.c_str(), faceIndex, &font->faces_->face) != 0 || !font->faces_->face) {
        font->faces_->face = nullptr;
        return nullptr;
    }
    FT_Face face = font->faces_->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    const float em = static_cast<float>(face->units_per_EM);
    font->file_ = file;
    // Font units over the em: an ascender of 880 in a 1000-unit em gives 0.88. FreeType's
    // descender is negative below the baseline, so -120 becomes 0.12.
    font->ascender_ = static_cast<float>(face->ascender) / em;
    font->descender_ = static_cast<float>(-face->descender) / em;
    font->lineHeight_ = static_cast<float>(face->height) / em;
    // A face that states no line height gets ascender plus descender.
    if (font->lineHeight_ <= 0.0f) font->lineHeight_ = font->ascender_ + font->descender_;
    return font;
}

Font* Font::defaultFont() {
    // Tested ahead of the static below, so switching the font off neither triggers the search nor
    // discards a face already found.
    if (noFontForTesting) return nullptr;
    // Never freed: cairo's caches may hold the face until the process ends.
    static Font* font = [] {
        auto [file, index] = findCjkFace();
        std::unique_ptr<Font> opened = file.empty() ? nullptr : open(file, index);
        if (!opened) {
            log("Font: no CJK font is installed (fontconfig found none; install fonts-noto-cjk); text is "
                "measured by estimate and not drawn");
        }
        return opened.release();
    }();
    return font;
}

Font* Font::forName(const std::string& fontName) {
    if (noFontForTesting) return nullptr;
    if (fontName.empty() || !isFontFile(fontName)) return defaultFont();
    static auto& files = *new std::map<std::string, std::unique_ptr<Font>>();
    auto found = files.find(fontName);
    if (found == files.end()) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        std::unique_ptr<Font> font = full.empty() ? nullptr : open(full, 0);
        if (!font) log("Font: cannot read the font file \"%s\"; using the default face", fontName.c_str());
        // A failed open is stored as null too, so a bad name is searched for and logged once.
        found = files.emplace(fontName, std::move(font)).first;
    }
    return found->second ? found->second.get() : defaultFont();
}

void Font::setNoFontForTesting(bool none) {
    noFontForTesting = none;
}

const Font::Glyph& Font::glyph(char32_t codePoint) {
    auto found = glyphs_.find(codePoint);
    // The reference handed out stays valid as the cache grows, since unordered_map does not move
    // its elements.
    if (found != glyphs_.end()) return found->second;
    Glyph g;
    FT_Face face = faces_->face;
    g.index = FT_Get_Char_Index(face, codePoint);
    FT_Fixed advance = 0;
    // Unscaled advances are in font units: 600 in a 1000-unit em gives 0.6. On failure the advance
    // stays 0.
    if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &advance) == 0) {
        g.advanceEm = static_cast<float>(advance) / static_cast<float>(face->units_per_EM);
    }
    return glyphs_.emplace(codePoint, g).first->second;
}

cairo_font_face_t* Font::cairoFace() {
    if (!faces_->cairo) {
        // Unhinted outlines, so glyphs land where the unhinted advances put them.
        faces_->cairo = cairo_ft_font_face_create_for_ft_face(faces_->face, FT_LOAD_NO_HINTING);
    }
    return faces_->cairo;
}

}  // namespace engine::render
