// The layer's own view of a Wnd's private state; only the layer includes it.
#pragma once

#include "kvwin/wnd.h"

namespace kvwin::detail {

// Static accessors that return references to a Wnd's private members, so one call serves both to
// read a field and to assign it, as in Style(wnd) = style. They copy nothing and take no lock: the
// handle is a std::atomic, while the other fields are plain objects whose callers must order
// access between threads themselves. A reference is good only while its Wnd lives.
class WndAccess {
public:
    static std::atomic<HWND>& Handle(Wnd& wnd) { return wnd.m_handle; }
    static ThreadContext*& Thread(Wnd& wnd) { return wnd.m_thread; }
    static std::shared_ptr<WindowRecord>& Record(Wnd& wnd) { return wnd.m_record; }
    static std::wstring& ClassName(Wnd& wnd) { return wnd.m_className; }
    static DWORD& Style(Wnd& wnd) { return wnd.m_style; }
    static DWORD& ExStyle(Wnd& wnd) { return wnd.m_exStyle; }
    static UINT& Id(Wnd& wnd) { return wnd.m_id; }
    static HWND& Parent(Wnd& wnd) { return wnd.m_parent; }
    static HWND& Owner(Wnd& wnd) { return wnd.m_owner; }
    static std::vector<HWND>& Children(Wnd& wnd) { return wnd.m_children; }
    static std::vector<HWND>& Owned(Wnd& wnd) { return wnd.m_owned; }
    static bool& Destroying(Wnd& wnd) { return wnd.m_destroying; }
    static HostWidget*& Host(Wnd& wnd) { return wnd.m_host; }
    static POINT& ReportedOrigin(Wnd& wnd) { return wnd.m_reportedOrigin; }
    static SIZE& ReportedSize(Wnd& wnd) { return wnd.m_reportedSize; }
    static HFONT& Font(Wnd& wnd) { return wnd.m_font; }
    static bool UsesLineEdit(const Wnd& wnd) { return wnd.UsesLineEditWidget(); }
    // Runs a member function of the Wnd instead of exposing a field.
    static void InitializeClass(Wnd& wnd) { wnd.InitializeClassWindow(); }
};

}  // namespace kvwin::detail
