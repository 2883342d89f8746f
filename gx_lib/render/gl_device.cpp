#include "gl_device.h"

#include "gx_image.h"
#include "gx_log.h"

std::atomic<bool> log_memory_manager{false};
std::vector<std::shared_ptr<gxGLDevice>> vec_gl_device;
std::unordered_map<Widget*, Widget*> map_gl_ui;

std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;  // outlives unload-time devices
  return *mutex;
}

gxGLDevice::gxGLDevice() {
  if (log_memory_manager.load()) LogPrintRaw("gxGLDevice() new");
}

namespace {

// What a device released on its screen's render thread leaves to that thread's end; the members
// go in reverse order: the images, the widgets and fonts, last the screen.
struct ReleasedOnItsThread {
  std::shared_ptr<gxGL> gl;
  std::vector<std::shared_ptr<Widget>> ui_list;
  std::vector<std::shared_ptr<gxImage>> image_list;
};

}  // namespace

gxGLDevice::~gxGLDevice() {
  if (log_memory_manager.load()) LogPrintRaw("~gxGLDevice() delete");
  if (gl && gl->OnRenderThread()) {
    // The thread is inside a frame of this screen: nothing of it can go now.
    LogPrint("gxGLDevice released on its screen's render thread: the screen goes when it ends");
    gxGL* screen = gl.get();
    screen->GlClose();  // ends the loop after this frame
    screen->ReleaseWhenThreadEnds(std::make_shared<ReleasedOnItsThread>(
        ReleasedOnItsThread{std::move(gl), std::move(ui_list), std::move(image_list)}));
    return;
  }
  // A device released without gxGL_Delete (the registry's own release at unload) stops its
  // screen first: until its render thread has ended it draws the widgets and runs the callbacks
  // that go below. After gxGL_Delete the thread has ended and this changes nothing.
  if (gl) {
    gl->GlClose();
    gl->CallbackFunctionClear();
  }
  image_list.clear();
  ui_list.clear();
  gl.reset();
}

int GetDeviceIndexUi(Widget* widget) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  const bool log = log_memory_manager.load();
  if (log)
    LogConsole(StringFormat("GetDeviceIndexUi : %d", PtrLow32(widget)).c_str(), FOREGROUND_BLUE);
  const auto entry = map_gl_ui.find(widget);
  if (entry == map_gl_ui.end()) return -1;
  int found = -1;
  for (size_t i = 0; i < vec_gl_device.size(); ++i) {
    if (static_cast<Widget*>(vec_gl_device[i]->gl.get()) == entry->second) {
      if (log) LogConsole(StringFormat("find monitor").c_str(), FOREGROUND_GREEN);
      found = static_cast<int>(i);
    }
  }
  return found;
}

void AddUiTable(Widget* owner, Widget* widget) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  map_gl_ui.emplace(widget, owner);  // an existing entry is kept
  if (log_memory_manager.load()) {
    LogConsole(StringFormat("AddUi Map, %d %d", PtrLow32(widget), PtrLow32(owner)).c_str(),
               FOREGROUND_RED);
    LogConsole(StringFormat("AddUiTable, map_gl_ui.size() : %d", static_cast<int>(map_gl_ui.size()))
                   .c_str(),
               FOREGROUND_RED);
  }
}

std::shared_ptr<gxGLDevice> OpenDeviceOfUi(Widget* widget) {
  const auto entry = map_gl_ui.find(widget);
  if (entry == map_gl_ui.end()) return nullptr;
  std::shared_ptr<gxGLDevice> found;
  for (const auto& device : vec_gl_device) {
    if (static_cast<Widget*>(device->gl.get()) == entry->second) found = device;
  }
  return found && !found->closing ? found : nullptr;
}

std::shared_ptr<gxGLDevice> OpenDeviceOfScreen(const gxGL* screen) {
  std::shared_ptr<gxGLDevice> found;
  for (const auto& device : vec_gl_device) {
    if (screen && device->gl.get() == screen) found = device;
  }
  return found && !found->closing ? found : nullptr;
}

namespace {

// The device whose screen is the root of widget's tree, or null. Registry lock held.
gxGLDevice* DeviceOfTree(Widget* widget) {
  if (!widget) return nullptr;
  Widget* const top = widget->root();
  for (const auto& device : vec_gl_device)
    if (static_cast<Widget*>(device->gl.get()) == top) return device.get();
  return nullptr;
}

}  // namespace

bool AdoptUi(Widget* maker, const std::shared_ptr<Widget>& widget) {
  if (!widget) return false;
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  gxGLDevice* device = DeviceOfTree(maker);
  if (!device) return false;
  device->ui_list.push_back(widget);
  return true;
}

std::shared_ptr<Widget> ReleaseUi(Widget* maker, Widget* widget) {
  std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
  gxGLDevice* device = DeviceOfTree(maker);
  if (!device || !widget) return nullptr;
  // The newest first: a box refills with the buttons it made last.
  auto& list = device->ui_list;
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i].get() != widget) continue;
    std::shared_ptr<Widget> share = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return share;
  }
  return nullptr;
}
