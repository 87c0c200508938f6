// The GL side of the font: atlas pages as one-channel textures, updated row range by row range.
#include <epoxy/gl.h>

#include "engine/font.h"

namespace wz {

// Gives 0 for a page the atlas does not have. A slot in textures_ holds 0 until its page is first
// asked for, so the vector can grow ahead of the textures themselves.
unsigned Font::page_texture(int page) {
  if (page < 0 || page >= atlas_.page_count()) return 0;
  if (int(textures_.size()) <= page) textures_.resize(page + 1, 0);
  unsigned& tex = textures_[page];
  int y0 = 0, y1 = 0;
  bool fresh = tex == 0;
  // A page that exists and has not changed returns here, before the glGet calls, so repeated use
  // in a frame costs no GL work.
  if (!fresh && !atlas_.dirty(page, &y0, &y1)) return tex;
  GLint old_align = 4, old_tex = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &old_align);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int size = GlyphAtlas::PAGE_SIZE;
  if (fresh) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas_.pixels(page));
  } else {
    glBindTexture(GL_TEXTURE_2D, tex);
    // Sends whole rows only: with y0 = 10 and y1 = 14, four rows are read starting 10 * size bytes
    // into the page.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, size, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                    atlas_.pixels(page) + size_t(y0) * size);
  }
  atlas_.mark_clean(page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, old_align);
  glBindTexture(GL_TEXTURE_2D, GLuint(old_tex));
  return tex;
}

void Font::release_gl() {
  for (unsigned& t : textures_)
    if (t) glDeleteTextures(1, &t);
  textures_.clear();
}

}  // namespace wz
