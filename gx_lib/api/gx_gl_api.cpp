#include "gx_gl_api.h"

#include "gl_device.h"
#include "gx_log.h"

namespace {

template <typename... Args>
void MemoryLog(const char* format, Args... args) {
  if (log_memory_manager.load()) LogPrintRaw(format, args...);
}

}  // namespace

gxGL* gxGL_NewInstance() {
  auto device = std::make_shared<gxGLDevice>();
  device->gl = std::make_shared<gxGL>();
  gxGL* screen = device->gl.get();
  MemoryLog("gxGL_NewInstance %d", PtrLow32(screen));
  {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    vec_gl_device.push_back(device);
    AddUiTable(screen, screen);
  }
  MemoryLog("ed gxGL_NewInstance %d", PtrLow32(screen));
  return screen;
}

void gxGL_Delete(gxGL** handle) {
  if (!handle) return;
  MemoryLog("Devuce gxGL_Delete() in");
  gxGL* const target = *handle;
  std::shared_ptr<gxGLDevice> device;
  int found = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    for (size_t i = 0; i < vec_gl_device.size(); ++i) {
      if (target && vec_gl_device[i]->gl.get() == target) {
        found = static_cast<int>(i);
        device = vec_gl_device[i];
        // Creators on other threads (or in the render thread's hooks) register nothing more.
        device->closing = true;
        break;
      }
      MemoryLog("%d == %d", PtrLow32(vec_gl_device[i]->gl.get()), PtrLow32(target));
    }
  }
  if (found < 0) return;
  if (target->OnRenderThread()) {
    // The render thread cannot join itself, and the screen must outlive its thread.
    target->GlClose();
    LogPrint("gxGL_Delete refused on the screen's render thread");
    return;
  }

  // Outside the registry lock: the render thread may be creating widgets until it has ended.
  MemoryLog("Devuce [%d] GlClose() in", found);
  target->GlClose();
  MemoryLog("Devuce [%d] GlClose() out", found);
  MemoryLog("Devuce [%d] CallbackFunctionClear() in", found);
  target->CallbackFunctionClear();

  {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    const int uiCount = static_cast<int>(device->ui_list.size());
    const int imageCount = static_cast<int>(device->image_list.size());
    map_gl_ui.erase(target);
    MemoryLog("Point Map erase[gl]");
    MemoryLog("Device [%d] Ui count : %d", found, uiCount);
    for (const auto& widget : device->ui_list) map_gl_ui.erase(widget.get());
    MemoryLog("Device [%d] Ui count : %d", found, uiCount);
    MemoryLog("Device [%d] image count : %d", found, imageCount);
    // The image textures went with the screen's context, which the render thread deleted as it
    // ended (no other context shares them); this thread has no context to delete them in.
    MemoryLog("Device [%d] image count : %d", found, imageCount);
    *handle = nullptr;

    // Another screen may have been deleted meanwhile: find the device again by identity.
    int index = -1;
    for (size_t i = 0; i < vec_gl_device.size(); ++i) {
      if (vec_gl_device[i] == device) {
        index = static_cast<int>(i);
      } else if (index >= 0) {
        MemoryLog("%d == %d", PtrLow32(vec_gl_device[i]->gl.get()), 0);
      }
    }
    if (index < 0) return;
    MemoryLog("Device Count : %d", static_cast<int>(vec_gl_device.size()));
    MemoryLog("Delete Device [%d]", index);
    vec_gl_device.erase(vec_gl_device.begin() + index);
    MemoryLog("Device Count : %d", static_cast<int>(vec_gl_device.size()));
  }
  // The last reference goes here, outside the lock: images, widgets and fonts, then the screen.
  device.reset();
}

void gxGL_SetGrahpicsDevice(gxGL* screen, HWND window) {
  if (screen) screen->Create(window);
}

void gxGL_Start(gxGL* screen, bool glew) {
  if (!screen) return;
  screen->GlStart(glew);
  MemoryLog("GlStart()");
}

void gxGL_SetCallBack_GlInit(gxGL* screen, const std::function<void()>* callback) {
  if (!screen || !callback) return;
  screen->SetCallBackGlInit(*callback);
  MemoryLog("GlInit");
}

void gxGL_SetCallBack_GlUpdate(gxGL* screen, const std::function<void()>* callback) {
  if (!screen || !callback) return;
  screen->SetCallBackGlUpdate(*callback);
  MemoryLog("GlUpdate");
}

void gxGL_SetCallBack_GlDraw(gxGL* screen, const std::function<void()>* callback) {
  if (!screen || !callback) return;
  screen->SetCallBackGlDraw(*callback);
}

void gxGL_SetScale(gxGL* screen, float width, float height, int mode) {
  if (screen) screen->SetAutoScale(width, height, static_cast<AutoScaleMode>(mode));
}

double gxGL_GetScaleX(gxGL* screen, float width, float height) {
  return screen ? screen->GetAutoScale().Factors(width, height).x : 1.0;
}

double gxGL_GetScaleY(gxGL* screen, float width, float height) {
  return screen ? screen->GetAutoScale().Factors(width, height).y : 1.0;
}

void gxGL_GlResize(gxGL* screen, int width, int height) {
  if (!screen) return;
  screen->GlResize(width, height);
  if (log_memory_manager.load()) LogPrint("GlResize width : %d, height : %d", width, height);
}

void gxGL_GlUpdate(gxGL* screen, int ms) {
  if (screen) screen->Update(ms);
}

void gxGL_GlKeyEvent(gxGL* screen, KeyEvent event, int x, int y, int delta) {
  if (!screen) return;
  DPoint p;
  p.x = static_cast<double>(x);
  p.y = static_cast<double>(y);
  screen->KeyEventFuncs(event, p, static_cast<short>(static_cast<unsigned short>(delta)));
}

Size2D gxGL_GetWindowSize(gxGL* screen) {
  if (!screen) return Size2D{0.0, 0.0};
  return Size2D{static_cast<double>(screen->GetGlWindowWidth()),
                static_cast<double>(screen->GetGlWindowHeight())};
}

HWND gxGL_GetHWND(gxGL* screen) { return screen ? screen->GetHWND() : nullptr; }

gxUi* gxGL_GetParent(gxGL* screen) { return screen; }

void gxGL_LogShow(gxGL* screen) {
  if (screen) screen->SetLogShow(true);
}

void gxGL_LogShow_MemoryManager() { log_memory_manager.store(true); }
