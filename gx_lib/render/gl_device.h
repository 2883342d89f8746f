// The toolkit's process-wide screen registry. A device shares ownership of its screen and of
// every widget, font and image made for it; the owner map records, for each registered widget,
// the widget that places it, so creators can find the device of a parent.
//
// One registry-wide recursive mutex guards both containers: screens are created and deleted on
// host threads while other screens' render threads create widgets in their init hooks. It is
// never held across a render thread's join (gxGL_Delete takes it before and after the join).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "gx_gl.h"

class gxImage;

class gxGLDevice {
 public:
  gxGLDevice();  // prints "gxGLDevice() new"
  gxGLDevice(const gxGLDevice&) = delete;
  gxGLDevice& operator=(const gxGLDevice&) = delete;
  // Prints "~gxGLDevice() delete", stops the screen's render thread and clears its callbacks,
  // then releases the images, the widgets and fonts, the screen. Never under RegistryMutex()
  // while the render thread may still run: it joins that thread.
  virtual ~gxGLDevice();

  std::shared_ptr<gxGL> gl;
  std::vector<std::shared_ptr<Widget>> ui_list;
  std::vector<std::shared_ptr<gxImage>> image_list;
  // Set by gxGL_Delete before it stops the screen: from then on nothing registers here.
  bool closing = false;  // guarded by RegistryMutex()
};

// Gates the registry's console lines; only ever switched on.
extern std::atomic<bool> log_memory_manager;
extern std::vector<std::shared_ptr<gxGLDevice>> vec_gl_device;
extern std::unordered_map<Widget*, Widget*> map_gl_ui;

std::recursive_mutex& RegistryMutex();

// The number of the device whose screen owns widget's placement, or -1.
int GetDeviceIndexUi(Widget* widget);
// Records widget -> owner unless widget already has an owner.
void AddUiTable(Widget* owner, Widget* widget);

// The device that places widget and still takes registrations (not closing), found quietly
// (no console line), or null. Caller holds RegistryMutex().
std::shared_ptr<gxGLDevice> OpenDeviceOfUi(Widget* widget);
// The last device whose screen is screen and that still takes registrations, or null. Caller
// holds RegistryMutex().
std::shared_ptr<gxGLDevice> OpenDeviceOfScreen(const gxGL* screen);
// Widgets that a widget makes for itself (a popup button's popup, a combo box's item buttons):
// the device of the screen at the top of maker's tree shares their ownership, so they go with
// that screen. False, and nothing kept, when that tree has no registered screen.
bool AdoptUi(Widget* maker, const std::shared_ptr<Widget>& widget);
// Takes back the device's share of a widget adopted for maker; null when no device holds it.
std::shared_ptr<Widget> ReleaseUi(Widget* maker, Widget* widget);
