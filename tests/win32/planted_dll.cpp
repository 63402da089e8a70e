// A library planted where a program must not look for its libraries. Once loaded it writes where it
// was loaded from to the file TAVRIN_PLANTED_MARK names and ends the process with 42.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t mark[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"TAVRIN_PLANTED_MARK", mark, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        wchar_t loaded[MAX_PATH] = {};
        const DWORD loadedLength = GetModuleFileNameW(self, loaded, MAX_PATH);
        const HANDLE file =
            CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, loaded, loadedLength * static_cast<DWORD>(sizeof(wchar_t)), &written, nullptr);
            CloseHandle(file);
        }
    }
    ExitProcess(42);
}
