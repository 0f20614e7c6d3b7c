// CSurfaceLock: holds a surface's pixels locked for direct access for the guard's
// lifetime and always unlocks them, on every path out of the scope. A GPU surface
// uploads what was written when it is unlocked. An empty guard (a null surface) does
// nothing.
#pragma once

#include "render/ISurface.h"

namespace velmora {

class CSurfaceLock {
 public:
  explicit CSurfaceLock(ISurface& surface) : m_surface(&surface) { m_surface->lock(); }
  explicit CSurfaceLock(ISurface* surface) : m_surface(surface) {
    if (m_surface) m_surface->lock();
  }
  ~CSurfaceLock() {
    if (m_surface) m_surface->unlock();
  }
  CSurfaceLock(const CSurfaceLock&) = delete;
  CSurfaceLock& operator=(const CSurfaceLock&) = delete;

 private:
  ISurface* m_surface;
};

}  // namespace velmora
