// The wall's input hook: selection, drag and drop, zoom and the popup menu. It runs on the
// thread that forwards an event, after the screen has routed the event to its widgets (a press
// on a cell pushes the cell's select button, whose release selects the view). It takes the UI
// lock for the state the render thread draws, and opens the popup menu only after letting it go,
// so the frames go on while the menu's modal loop runs.
#include <algorithm>

#include "control_topbar.h"
#include "library_globals.h"
#include "render_main.h"
#include "ui_center.h"
#include "view_menu.h"

namespace {

// The pan of a zoomed view keeps the picture over the whole window: at most half the window
// less half the zoomed window's extent each way. A side of less than 2 pixels has no limit.
double ClampPan(double pan, int extent, double zoom) {
  if (extent < 2) return pan;
  const double half = extent * 0.5;
  const double limit = half - half / zoom;
  if (pan > limit) pan = limit;
  if (pan < -limit) pan = -limit;
  return pan;
}

bool IsWheel(KeyEvent event) {
  return event == KeyEvent_MouseWheel || event == KeyEvent_WheelForward ||
         event == KeyEvent_WheelBack;
}

}  // namespace

void RenderMain::ClampZoomPan() {
  const double z = zoomMouse.GetZoomLevel();
  DPoint pan = zoomMouse.GetPosMove();
  pan.x = ClampPan(pan.x, static_cast<int>(windowSize.width), z);
  pan.y = ClampPan(pan.y, static_cast<int>(windowSize.height), z);
  zoomMouse.SetPosMove(pan);
}

void RenderMain::OnGlKeyEvent(KeyEvent event, int x, int y, int delta) {
  if (!initialised) return;
  int menuFor = -1;
  {
    const auto lock = LockUi();
    if (!uiCenter) return;
    if (event == KeyEvent_MouseLeave) {
      for (SWindow& overlay : uiCenter->cellOverlays) overlay.SetVisible(false);
      return;
    }
    menuFor = HandleMouse(event, x, y, delta);
    switch (event) {
      case KeyEvent_LButtonDblClk:
        // Above the window is no view to zoom, and the single view has no zoom: a flag set there
        // would zoom the grid on the way back.
        if (y >= 0 && controlTopBar && controlTopBar->mode == Control_TopBar::Mode_Grid) {
          zoomed = !zoomed;
        }
        break;
      case KeyEvent_LButtonDown:
        // Nothing begins above the window, nor in the single view, which shows no grid to drop
        // onto.
        if (y >= 0 && !SingleView()) TrackDrag(x, y);
        break;
      case KeyEvent_MouseMove: {
        // A drag may leave the window: a pointer outside the cells has no drop target and no
        // hover bar.
        if (!SingleView()) TrackDrag(x, y);
        const int cell = ViewAt(x, y);
        for (int i = 0; i < kViewCount; ++i) {
          if (i != cell) uiCenter->cellOverlays[i].SetVisible(false);
        }
        if (cell >= 0 && dragSourceView == dropTargetView) {
          uiCenter->cellOverlays[cell].SetVisible(true);
        }
        break;
      }
      case KeyEvent_LButtonUp: {
        // The release ends a drag wherever it happens, and the view under it is the drop: a
        // swap needs a dragged view and another, free view there.
        const int source = dragSourceView, target = ViewAt(x, y);
        if (!SingleView() && source >= 0 && source < kViewCount && target >= 0 &&
            target != source && !ViewHeld(target)) {
          // One step of the registry, so that a quality change committing meanwhile finds the
          // views either before the swap or after it.
          g_stream_registry.SwapViews(source, target, *this);
        }
        ResetDrag();
        break;
      }
      default:
        break;
    }
  }
  if (menuFor >= 0) ShowViewMenu(*this, menuFor);
}

int RenderMain::HandleMouse(KeyEvent event, int x, int y, int value) {
  const DPoint p(x, y);
  const short v = static_cast<short>(value);
  if (SingleView()) {
    // The single view has no zoom and no drag: the grid's zoom and pan, hidden meanwhile, wait
    // for its return.
  } else if (zoomed) {
    zoomMouse.SetMouseMode(MouseMode_Pan);
    zoomMouse.KeyEventFuncs(event, p, v);
    ClampZoomPan();
    if (zoomMouse.GetZoomLevel() <= 1.0) zoomMouse.SetZoomLevel(1.0);
  } else {
    zoomMouse.Clear();  // the next zoom starts whole, without pan
    // Outside the zoom the wheel has nothing to scale: a zoom kept in the drag mouse would
    // shrink the next drag's preview against the pointer.
    if (!IsWheel(event)) {
      dragMouse.SetMouseMode(MouseMode_Pan);
      dragMouse.KeyEventFuncs(event, p, v);
    }
  }
  if (event == KeyEvent_LButtonUp) {
    for (SButton& close : uiCenter->cellCloseButtons) {
      if (Widget* w = close.Get()) w->pushed = false;
    }
    return -1;
  }
  if (event != KeyEvent_RButtonUp || !controlTopBar ||
      controlTopBar->mode != Control_TopBar::Mode_Grid) {
    return -1;
  }
  if (!zoomed) {
    // A click outside every shown cell names no view: the menu would have nothing to act on.
    const int view = ViewAt(x, y);
    if (view < 0) return -1;
    selectedView = view + 1;
  }
  const int view = selectedView - 1;
  return view >= 0 && view < kViewCount ? view : -1;
}

void RenderMain::TrackDrag(int x, int y) {
  if (!dragMouse.GetIsLeftDown()) return;
  for (int i = 0; i < kViewCount; ++i) {
    if (ViewHeld(i)) {
      dragSourceView = i;
      break;
    }
  }
  dropTargetView = ViewAt(x, y);
}

void RenderMain::EndGesture() {
  if (!uiCenter) return;
  // Released where nothing clicks: no select button runs its callback, no view is held.
  for (SButton& select : uiCenter->cellSelectButtons) {
    if (Widget* w = select.Get()) w->pushed = false;
  }
  for (SButton& close : uiCenter->cellCloseButtons) {
    if (Widget* w = close.Get()) w->pushed = false;
  }
  // As a release would leave them: a zoomed view's pan goes on from where it stands.
  for (GlMouse* mouse : {&zoomMouse, &dragMouse}) {
    mouse->KeyEventFuncs(KeyEvent_LButtonUp, DPoint(), 0);
    mouse->KeyEventFuncs(KeyEvent_RButtonUp, DPoint(), 0);
  }
  ResetDrag();
}

bool RenderMain::SingleView() const {
  return controlTopBar && controlTopBar->mode == Control_TopBar::Mode_Single;
}

void RenderMain::ResetDrag() {
  dragSourceView = -1;
  dropTargetView = -1;
  if (!zoomed) {
    zoomMouse.Clear();
    dragMouse.Clear();
  }
}

int RenderMain::ViewAt(int x, int y) const {
  if (!uiCenter) return -1;
  const Widget* grid = uiCenter->gridWindow.Get();
  const int columns = uiCenter->columns, rows = uiCenter->rows;
  if (!grid || columns <= 0 || rows <= 0 || x < 0 || y < 0) return -1;
  const int cellWidth = grid->size.x / columns;
  const int cellHeight = grid->size.y / rows;
  if (cellWidth <= 0 || cellHeight <= 0) return -1;
  const int column = static_cast<int>(static_cast<double>(x) / cellWidth);
  const int row = static_cast<int>(static_cast<double>(y) / cellHeight);
  if (column >= columns || row >= rows) return -1;
  const int view = row * columns + column;
  return view < kViewCount ? view : -1;
}

bool RenderMain::ViewHeld(int view) const {
  if (!uiCenter || view < 0 || view >= kViewCount) return false;
  const Widget* w = uiCenter->cellSelectButtons[view].Get();
  return w && w->pushed;
}
