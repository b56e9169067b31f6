// The page server module ARBOR.so: its component object, the objects every
// page shares, the page objects scripts see, print pages and WebSocket units.
//
// Threads: the transport calls the request callbacks on 40 worker threads.
// Everything made for one request or connection stays on the thread that
// serves it. Shared by all threads are g_oServer, g_oApplication (with its
// Contents) and the host's library factory: their counts change atomically
// and the Contents map is guarded by its own lock.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plinth.h"
#include "request_data.h"
#include "transport.h"
#include "vellum.h"

// ---- The component and the module (module.cpp, arbor_object.cpp) -----------

// What one server life starts with: the properties of the Arbor object, set
// by the script before it calls the object.
struct Settings {
    std::string address = "0.0.0.0";  // IPv4 address to listen on, dotted; 0.0.0.0: all
    int port = 8000;                   // 0: a free port the system chooses
    std::string root = "wwwroot";      // the site folder, from the working folder or absolute
    int workers = 40;                  // worker threads
    bool stop_on_input = true;         // a line or the end of standard input stops it
    bool detailed_errors = false;      // a failing page's reply shows its error
};

// Calling it (its default member) runs one life of the server in the
// foreground; its properties (Port, Address, Root, Workers, StopOnInput,
// DetailedErrors) say how, and are read when it is called.
class Arbor : public dispatch::Members<Arbor> {
public:
    enum : DISPID {
        DISPID_PORT = 1,
        DISPID_ADDRESS,
        DISPID_ROOT,
        DISPID_WORKERS,
        DISPID_STOPONINPUT,
        DISPID_DETAILEDERRORS,
    };
    static const dispatch::Table<Arbor>& members();
    HRESULT run(const dispatch::Call& c);
    HRESULT port(const dispatch::Call& c);
    HRESULT address(const dispatch::Call& c);
    HRESULT root(const dispatch::Call& c);
    HRESULT workers(const dispatch::Call& c);
    HRESULT stop_on_input(const dispatch::Call& c);
    HRESULT detailed_errors(const dispatch::Call& c);

    Settings m_settings;
};

// The site folder of the running server, and whether a failing page's
// reply shows its error. Set from the Arbor object's properties before the
// workers start, only read while they run.
extern std::string g_site_root;
extern bool g_detailed_errors;

// Blocks until the server should stop: SIGINT or SIGTERM, or, when `input`
// is set, a line or the end of standard input (stop_wait.cpp). The
// handlers of the two signals are ours from the construction of a
// StopSignals to its end, so a signal while the server starts or stops is
// not lost either.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    void wait(bool input);
};

// The one factory of the module. Any thread that activates the module may
// use it.
class CFactory : public dispatch::Factory {
public:
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
};

// Load and unload work of the module: fetches the host's library factory.
struct Dll {
    Dll();
    ~Dll();
};

// The host program's library factory, or null when the host offers none.
// Script pages and WebSocket scripts make their library object from it.
extern IClassFactory* CFVBScript;

extern "C" void on_start(sockaddr_in* bindto);
extern "C" void on_stop();

// ---- Page objects (server_objects.cpp, application.cpp, response.cpp,
// client.cpp) -----------------------------------------------------------------

// Every page object is built on the dispatch kit (runtime/dispatch.h): its
// class lists its members in a table, members(), next to their handlers.
// Unknown names print the notice naming "ARBOR". A page object with a plain
// count belongs to one request's thread; one shared by all threads counts
// atomically (the module's shared objects are static, so balanced use never
// brings them to 0).
using SharedCount = std::atomic<ULONG>;

// The helpers every page shares (server_objects.cpp): HTMLEncode,
// URLEncode, MapPath (only inside the site folder), ScriptTimeout (the
// running page's time limit) and CreateObject. It is one object for every
// thread; what it knows of the page calling it comes from t_page.
class Server : public dispatch::Members<Server, SharedCount> {
public:
    enum : DISPID {
        DISPID_HTMLENCODE = 1,
        DISPID_URLENCODE,
        DISPID_MAPPATH,
        DISPID_SCRIPTTIMEOUT,
        DISPID_CREATEOBJECT,
    };
    static const dispatch::Table<Server>& members();
    HRESULT html_encode(const dispatch::Call& c);
    HRESULT url_encode(const dispatch::Call& c);
    HRESULT map_path(const dispatch::Call& c);
    HRESULT script_timeout(const dispatch::Call& c);
    HRESULT create_object(const dispatch::Call& c);
};

// What a script page asked of its request (request.cpp): QueryString, Form,
// Cookies, ServerVariables (each a collection of names, each name's values
// an object whose default value joins them with ", "), TotalBytes, and
// Request(name) looking through the four in that order.
class Request : public dispatch::Members<Request> {
public:
    enum : DISPID {
        DISPID_QUERYSTRING = 1,
        DISPID_FORM,
        DISPID_COOKIES,
        DISPID_SERVERVARIABLES,
        DISPID_TOTALBYTES,
    };
    explicit Request(request_data::Data data) : m_data(std::move(data)) {}
    static const dispatch::Table<Request>& members();
    HRESULT query_string(const dispatch::Call& c);
    HRESULT form(const dispatch::Call& c);
    HRESULT cookies(const dispatch::Call& c);
    HRESULT server_variables(const dispatch::Call& c);
    HRESULT total_bytes(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);  // Request(name)

    const request_data::Data m_data;
};

// The text of a request value object (what Request.Form(name) gives), so
// that Session(k) = Request.Form(k) keeps the text; false for any other
// value.
bool request_value_text(const VARIANT& v, _variant_t& text);

// Reads the body a request announces with Content-Length (request_body.cpp)
// into body: 0 when read (or none), else the status to answer: 413 for more
// than request_data::kBodyMax, 411 for a body without a length, 400 for a
// length that is no number or a body that does not come whole in time.
int read_request_body(int sock, context* ctx, std::string& body);
// The status line and an empty body with its length, for those statuses.
void send_status(int sock, int status);
// Reads the request of a script page at path (its body too) into data:
// 0, or the status to answer (see read_request_body).
int load_request(int sock, context* ctx, const char* path, request_data::Data& data);

// Orders keys kind first (empty, null, booleans, numbers, dates, strings,
// anything else), then by value within a kind, so that a number key and a
// string key never compare equal or out of order.
struct KeyLess {
    bool operator()(const _variant_t& l, const _variant_t& r) const;
};

// Values kept for the life of the module. Every map operation runs under
// m_lock. Only plain values are kept (no objects, no arrays holding
// objects): an object made by one page's engine would outlive that engine
// or be used by two threads at once.
class Contents : public dispatch::Members<Contents, SharedCount> {
public:
    enum : DISPID { DISPID_COUNT = 1 };
    static const dispatch::Table<Contents>& members();
    HRESULT count(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);  // Contents(key), Contents(key) = v

    std::mutex m_lock;
    std::map<_variant_t, _variant_t, KeyLess> m_map;  // guarded by m_lock
};

class Application : public dispatch::Members<Application, SharedCount> {
public:
    enum : DISPID { DISPID_CONTENTS = 1, DISPID_LOCK, DISPID_UNLOCK };
    Application();
    ~Application() override;
    static const dispatch::Table<Application>& members();
    HRESULT contents(const dispatch::Call& c);
    HRESULT lock(const dispatch::Call& c);
    HRESULT unlock(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);  // Application(k) is Contents(k)

    Contents* m_pCtnts;
};

// Application.Lock and Application.Unlock (application.cpp): one lock for
// every page and WebSocket script, held by a thread. A script that ends
// while holding it lets it go (application_release, called after every
// run and call of a script).
void application_release();

// One visitor's session (session.cpp): its values (plain values, as in
// Application), its idle limit, and the time of its last use.
struct SessionEntry;

// The Session object of one page: it finds the visitor's session from the
// session cookie, or makes a new one (and the cookie) when the page first
// uses it. Session(key), Session.Contents, SessionID, Timeout, Abandon.
class Session : public dispatch::Members<Session> {
public:
    enum : DISPID {
        DISPID_CONTENTS = 1,
        DISPID_SESSIONID,
        DISPID_TIMEOUT,
        DISPID_ABANDON,
    };
    explicit Session(std::string cookie_id = std::string()) : m_cookie_id(std::move(cookie_id)) {}
    ~Session() override;
    static const dispatch::Table<Session>& members();
    HRESULT contents(const dispatch::Call& c);
    HRESULT session_id(const dispatch::Call& c);
    HRESULT timeout(const dispatch::Call& c);
    HRESULT abandon(const dispatch::Call& c);
    HRESULT value(const dispatch::Call& c);  // Session(k) is Contents(k)

    // The Set-Cookie header line the reply needs ("" when none): a new
    // session's cookie.
    std::string cookie_header() const;
    // Ends the page's use: an abandoned session is dropped now.
    void finish();

    // The name of the session cookie.
    static const char kCookie[];

private:
    SessionEntry* entry();  // found or made on first use; null when none can be made

    std::string m_cookie_id;  // the id the request's cookie named
    std::shared_ptr<SessionEntry> m_entry;
    bool m_new = false;
    bool m_abandoned = false;
};

// Collects a script page's output and the head of its reply (response.cpp):
// Write, WriteBlock (the page's literal block n), ContentType, Charset,
// Status, AddHeader, Cookies, Redirect, End, Clear.
class Response : public dispatch::Members<Response> {
public:
    enum : DISPID {
        DISPID_WRITEBLOCK = 1,
        DISPID_WRITE = 2,
        DISPID_CONTENTTYPE,
        DISPID_CHARSET,
        DISPID_STATUS,
        DISPID_ADDHEADER,
        DISPID_COOKIES,
        DISPID_REDIRECT,
        DISPID_END,
        DISPID_CLEAR,
    };
    explicit Response(const std::vector<std::wstring>& blocks) : soto(blocks) {}
    ~Response() override;
    static const dispatch::Table<Response>& members();
    HRESULT write_block(const dispatch::Call& c);
    HRESULT write(const dispatch::Call& c);
    HRESULT content_type(const dispatch::Call& c);
    HRESULT charset(const dispatch::Call& c);
    HRESULT status(const dispatch::Call& c);
    HRESULT add_header(const dispatch::Call& c);
    HRESULT cookies(const dispatch::Call& c);
    HRESULT redirect(const dispatch::Call& c);
    HRESULT end(const dispatch::Call& c);
    HRESULT clear(const dispatch::Call& c);

    // The whole reply: status line, head (with the length of the body and
    // extra, a header line the page server adds, such as a session cookie)
    // and, unless head_only, the body.
    std::string reply(bool head_only, const std::string& extra) const;

    std::wstring resbuf;
    const std::vector<std::wstring>& soto;
    std::string m_status = "200 OK";
    std::string m_type = "text/html";
    std::string m_charset;
    std::vector<std::string> m_headers;   // "name: value" lines
    std::vector<IDispatch*> m_cookies;    // the page's cookie objects, one reference each
    bool m_redirected = false;
};

// The script page running on this thread, set by on_http_request_arb for
// the length of its run: what the shared Server object needs to know of the
// page that calls it. Null outside a script page.
struct PageRun {
    IDispatch* library;  // the page's library object (CreateObject)
    std::string folder;  // the page's folder from the site root, "/shop/"
    RunLimit* limit;
    RunLimit::clock::time_point started;
    int seconds;  // Server.ScriptTimeout
};
extern thread_local PageRun* t_page;

// One open WebSocket connection as other connections reach it (peers.cpp).
// It holds its own duplicate of the connection's socket, so the descriptor
// it sends on can never be one the transport closed and the system handed
// out again; sends of different threads to one connection take its lock, so
// frames never interleave. Closing it (when the connection ends, or when
// the server stops) makes later sends do nothing.
class Peer {
public:
    explicit Peer(int sock);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // Sends one text frame; false when the peer is closed or gone.
    bool send_text(const std::string& utf8);
    void close();

private:
    std::mutex m_lock;
    int m_fd;  // guarded by m_lock; -1 once closed
};

// The open connections of every WebSocket script, by the script's path.
// Thread-safe: any worker may join, leave or send at any time.
void peers_join(const std::string& script, const std::shared_ptr<Peer>& peer);
void peers_leave(const std::string& script, const Peer* peer);
// Sends text to every open connection of the script; the number reached.
int peers_send(const std::string& script, const std::string& utf8);
// Closes and forgets every connection: the server stopped, and its
// connections were closed without their scripts being told.
void peers_clear();

// A WebSocket connection as its script sees it: Send(v) sends one text
// frame on it; Broadcast(v) sends one to every open connection of the same
// script (this one included) and gives how many it reached.
class Client : public dispatch::Members<Client> {
public:
    enum : DISPID { DISPID_SEND = 1, DISPID_BROADCAST = 2 };
    Client(int sock, std::string script);
    ~Client() override;
    static const dispatch::Table<Client>& members();
    HRESULT send(const dispatch::Call& c);
    HRESULT broadcast(const dispatch::Call& c);
    // The connection has ended: nothing reaches it any more, not even its
    // own Send; its script may still broadcast to the others as it ends.
    void leave();

    int m_sock;
    const std::string m_script;    // the script's path: whom Broadcast reaches
    std::shared_ptr<Peer> m_peer;  // this connection, as the others reach it
};

extern Server g_oServer;
extern Application g_oApplication;
extern CFactory g_oFactory;

// ---- Shared helpers (support.cpp) --------------------------------------------

// Failure codes of our own script errors (the runtime names only a few).
constexpr HRESULT HR_TYPEMISMATCH = DISP_E_TYPEMISMATCH;
constexpr HRESULT HR_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

// Appends the text of v, or "VARIANT:0x<tag>[0x<raw>]" when v has none.
void append_text(std::wstring& out, const VARIANT* v);
// Text of an object's default member, when it yields a string.
bool default_text(IDispatch* p, std::wstring& out);
// Fails a call with a script error of our own (source "Arbor"): code and
// description go to the caller's error record when it passed one.
HRESULT refuse(EXCEPINFO* e, HRESULT hr, WORD code, const wchar_t* text);

// The path a target names (target.cpp): the site folder (g_site_root, by
// default "wwwroot"), "/", and the target less its first character and less
// any query ("?") or fragment ("#"), percent-decoded. False for a target
// that does not start with "/", a malformed escape, a decoded NUL or
// backslash, a ".." segment, a name that is not UTF-8, or a decoded target
// over 247 bytes.
enum { PATH_MAX_BYTES = 4096 };
bool form_path(const char* target, char (&path)[PATH_MAX_BYTES]);
// The file a target names, open for reading, or null (target.cpp): only a
// regular file whose real path (links resolved) lies inside the document
// root is served, so links leading out are not found. A folder is served by
// its "index.html", else its "index.arb" (path then names that page), else
// not found. WebSocket scripts (".vbs") are found only when `script` is
// asked for, and every other file only when it is not: a script's source is
// never sent, no other file is ever run as a script, and a folder is never a
// WebSocket script.
FILE* open_served(const char* target, char (&path)[PATH_MAX_BYTES], bool script);
// True when the path ends in ext (".vbs"), compared without regard to case,
// and the extension is the last part of the name.
bool has_extension(const char* path, const char* ext);
// Reads f to its end and closes it; the text decoded from UTF-8 (empty
// when the bytes are not UTF-8).
std::wstring read_text(FILE* f);
// Sends all of data; false when the peer is gone, stops taking data for
// too long, or the server is stopping (the caller then stops sending).
// MSG_MORE in flags holds a part back until more follows or the connection
// closes, so a status line and a short body leave in one packet.
bool send_all(int sock, const void* data, size_t len, int flags = 0);
bool send_text(int sock, const char* text);
// UTF-8 of a wide text (up to its first zero character).
std::string utf8(const std::wstring& text);
// Its length in bytes, and the text written straight onto the end of out
// (a reply being built) given that length.
size_t utf8_size(const std::wstring& text);
void append_utf8(std::string& out, const std::wstring& text, size_t size);

// Set while the server stops: every running page ends at its next look at
// its run limit.
extern std::atomic<bool> g_stopping;
// How long one run of a script page, or one call into a WebSocket script
// (its main program, each on_data), may take.
extern std::atomic<int> g_script_seconds;
// A run limit starting now, ended early by a stop.
RunLimit page_limit();
// Hands memory freed by ended connections back to the system (at most once
// a second).
void give_back_memory();

// A script that failed (page_failure.cpp): its failure line on standard
// error, "![0x80004005]Div by 0 in line:7 of wwwroot/shop/cart.arb", with
// the line counted in the file at path.
void report_script_failure(const Outcome& outcome, const char* path);
// The reply to a page that failed: 500 with a short HTML page saying so,
// which shows the error only with DetailedErrors; no body for HEAD.
void send_page_failure(int sock, const context* ctx, const Outcome& outcome, const char* path);

// ---- Pages (dispatch.cpp, script_page.cpp, print_page.cpp, static_file.cpp) --

int on_http_request(int sock, context* ctx);
// Script and print pages, their file open at path (which the failure line
// names).
int on_http_request_arb(int sock, context* ctx, FILE* f, const char* path);
int on_http_request_pip(int sock, context* ctx, FILE* f, const char* path);
// Any other file, at path: its type, length and time of change; 304 when
// If-Modified-Since is not older than the file; no body for HEAD.
int on_http_request_file(int sock, context* ctx, FILE* f, const char* path);

// A page compiled for running again (page_cache.cpp): which file it was
// made from, the literal blocks of a script page, its program and the table
// of host objects the program is bound to. A request sets the values of
// ext (never its keys), runs the program and hands the page back.
struct CompiledPage {
    std::string path;
    long long size = 0, mtime_s = 0, mtime_ns = 0;
    unsigned long long device = 0, inode = 0;
    bool keep = false;                // false: its file could not be looked at; not kept
    std::vector<std::wstring> soto;  // a script page's literal blocks
    _prog_ptr_t program;              // null until the first run compiles it
    CExtension ext;
};
// A compiled copy of the page at path (open as f) that no request is using,
// or a new page with no program when none matches the file as it is now.
std::unique_ptr<CompiledPage> take_compiled_page(const char* path, FILE* f);
// After the run that bound a new page: a page bound to a number that only
// this run's environment (env) knows is not kept.
void check_page_binding(CompiledPage& page, IDispatch* env);
// Keeps a page after its run for the next request, its host objects let go.
void give_compiled_page(std::unique_ptr<CompiledPage> page);
// Drops every kept page (at the end of a server life).
void clear_compiled_pages();

// The whole reply to a GET of a small static file: head and body; HEAD
// sends the first `head` bytes (static_cache.cpp).
struct StaticReply {
    std::string bytes;
    size_t head = 0;
};
// Whether a file of this kind and size is kept.
bool static_cacheable(const struct stat& st);
// The reply kept for the file at path, or null when none is kept for the
// file as it is now (st, from fstat of the file just opened).
std::shared_ptr<const StaticReply> cached_static(const char* path, const struct stat& st);
// Keeps the reply made for the file at path as st describes it.
void keep_static(const char* path, const struct stat& st, std::shared_ptr<const StaticReply> reply);
// Drops every kept file (at the end of a server life).
void clear_static_files();

// The split of a script page into literal blocks (one more than code
// blocks) and the one-line script that writes them in turn.
void split_page(const std::wstring& text, std::vector<std::wstring>& soto,
                std::vector<std::wstring>& naka);
std::wstring translate_page(const std::vector<std::wstring>& soto,
                            const std::vector<std::wstring>& naka);

// ---- Print pages (print_page.cpp, decorations.cpp) ---------------------------

// The decoration members of a print page: X(name, identifier, the kind of
// the argument). Each makes a decoration object from its argument
// (decorations.cpp); LINK and IMG keep a text, the others any value.
#define PIPPIN_DECORATIONS(X)                                                          \
    X(LINK, 3, VT_BSTR) X(IMG, 4, VT_BSTR)                                             \
    X(RED, 101, dispatch::kAny) X(GREEN, 102, dispatch::kAny) X(BLUE, 103, dispatch::kAny) \
    X(SMALL, 201, dispatch::kAny) X(LARGE, 202, dispatch::kAny)                        \
    X(LEFT, 301, dispatch::kAny) X(CENTER, 302, dispatch::kAny) X(RIGHT, 303, dispatch::kAny)

#define PIPPIN_DECORATION_ID(name, id, kind) DISPID_##name = id,
enum : DISPID { PIPPIN_DECORATIONS(PIPPIN_DECORATION_ID) };
#undef PIPPIN_DECORATION_ID

class PippinPage : public dispatch::Members<PippinPage> {
public:
    enum PMODE { PM_NONE = 0, PM_CRLF = 1 };
    static const dispatch::Table<PippinPage>& members();
    HRESULT print(const dispatch::Call& c);
    HRESULT semicolon(const dispatch::Call& c);
    HRESULT decorate(const dispatch::Call& c);

    std::wstring resbuf;
    PMODE m_pmode = PM_CRLF;
};

// Makes the decoration object of a PippinPage member (LINK, IMG, RED ...
// RIGHT) from v, the call's first argument, of the member's kind.
HRESULT make_decoration(DISPID id, const VARIANT& v, VARIANT* result);

// ---- WebSocket script connections (websocket_unit.cpp) -----------------------

int on_ws_handshake(int sock, context* ctx);
int on_ws_connect(int sock, context* ctx);
int on_ws_data(int sock, context* ctx, char* buf, size_t len, char opcode);
void on_ws_close(int sock, context* ctx, char* buf, size_t len, char opcode);
