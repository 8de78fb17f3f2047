/*
 * Parses the fetched report page with libxml2's forgiving HTML parser, finds the form "xform",
 * gathers what a browser's submission of it would carry, puts the report into four of its text
 * fields and encodes the result as a GET query or a POST body. fill_report_form reads the page,
 * finds the form and its target, refuses any target that is not HTTPS to the page's own host and
 * port, and returns a FormSubmission that encode_form turns into a FormRequest. Every tree walk
 * goes through next_node, which follows parent pointers instead of recursing, so a deeply nested
 * page does not deepen the stack. The parsed document is owned by a unique_ptr freed with
 * xmlFreeDoc, and each string libxml2 returns passes through from_xml, which frees it.
 */
#include "services/network/bug_report_form.h"

#include "services/network/update_page.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>
#include <vector>

namespace services {

namespace {

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool is_element(const xmlNode* n, const char* tag)
{
    // xmlStrcasecmp makes tag matching case-insensitive, so "FORM" and "form" both match.
    return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST tag) == 0;
}

bool has_attr(xmlNode* n, const char* name)
{
    // Only presence counts, so a bare "checked", "selected" or "disabled" with no value is true.
    return xmlHasProp(n, BAD_CAST name) != nullptr;
}

QString from_xml(xmlChar* t)
{
    // A null from libxml2, such as for an absent attribute, gives an empty string; otherwise the
    // buffer is copied into the QString before it is freed.
    if (!t) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s;
}

QString attr(xmlNode* n, const char* name)
{
    return from_xml(xmlGetProp(n, BAD_CAST name));
}

// The next node in document order below `root`, without recursion.
xmlNode* next_node(xmlNode* n, const xmlNode* root)
{
    // Children come first; otherwise climb until an ancestor has a next sibling, stopping at
    // `root` so the walk never leaves its subtree. The last leaf under `root` climbs back to
    // `root` and ends the walk with nullptr.
    if (n->children) return n->children;
    while (n && n != root) {
        if (n->next) return n->next;
        n = n->parent;
    }
    return nullptr;
}

Doc read_page(const QByteArray& page, const QUrl& url, const QByteArray& charset)
{
    // RECOVER keeps a malformed page parsing, and NONET keeps the parser from fetching anything
    // over the network.
    constexpr int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    const QByteArray address = url.toEncoded();
    const auto read = [&](const char* encoding) {
        return Doc(htmlReadMemory(page.constData(), static_cast<int>(page.size()),
                                  address.constData(), encoding, options),
                   &xmlFreeDoc);
    };
    // A charset the parser does not know leaves the page to its own detection.
    Doc doc = charset.isEmpty() ? read(nullptr) : read(charset.constData());
    // htmlReadMemory returns null when the named charset fails, so the page is read once more with
    // the parser's own detection.
    if (!doc && !charset.isEmpty()) doc = read(nullptr);
    return doc;
}

// One control of the form: what a submission carries of it.
struct Control {
    QString name, id;
    QStringList values;      // none for an unchecked box; several for a multiple select
    bool settable = false;   // a text field or a text area, whose value the report sets
};

bool text_input(const QString& type)
{
    static const QStringList not_text = {QStringLiteral("checkbox"), QStringLiteral("radio"),
                                         QStringLiteral("submit"),   QStringLiteral("image"),
                                         QStringLiteral("reset"),    QStringLiteral("button"),
                                         QStringLiteral("file")};
    // Any other type counts as text and is settable, including an empty or absent type and types
    // such as "hidden" or "email".
    return !not_text.contains(type);
}

QStringList selected_options(xmlNode* select)
{
    QStringList chosen;
    QString first;
    bool any = false;
    // The walk covers the whole subtree, so options inside an optgroup count too.
    for (xmlNode* n = select->children; n; n = next_node(n, select)) {
        if (!is_element(n, "option")) continue;
        // An option without a value attribute submits its text with whitespace collapsed.
        const QString value =
            has_attr(n, "value") ? attr(n, "value") : from_xml(xmlNodeGetContent(n)).simplified();
        if (!any) first = value;
        any = true;
        if (has_attr(n, "selected")) chosen << value;
    }
    // A single select with no option marked selected submits its first option; a multiple one
    // submits nothing. For options "a" and "b", none selected, this gives ["a"].
    if (chosen.isEmpty() && any && !has_attr(select, "multiple")) chosen << first;
    return chosen;
}

// The form's controls in page order; buttons are left out, as a scripted
// submission sends none of them.
std::vector<Control> controls_of(xmlNode* form)
{
    std::vector<Control> controls;
    for (xmlNode* n = form->children; n; n = next_node(n, form)) {
        if (n->type != XML_ELEMENT_NODE) continue;
        Control c;
        if (is_element(n, "input")) {
            const QString type = attr(n, "type").trimmed().toLower();
            if (type == QStringLiteral("checkbox") || type == QStringLiteral("radio")) {
                if (has_attr(n, "checked"))
                    c.values << (has_attr(n, "value") ? attr(n, "value") : QStringLiteral("on"));
            } else if (text_input(type)) {
                c.values << attr(n, "value");
                c.settable = true;
            } else {
                // Submit, image, reset, button and file inputs are left out entirely.
                continue;
            }
        } else if (is_element(n, "textarea")) {
            c.values << from_xml(xmlNodeGetContent(n));
            c.settable = true;
        } else if (is_element(n, "select")) {
            c.values = selected_options(n);
        } else {
            continue;
        }
        // A disabled control is dropped after it is read, so it is neither sent nor found as a
        // report field.
        if (has_attr(n, "disabled")) continue;
        // Nameless controls stay in the list, but the field lookup and the field output both pass
        // over them.
        c.name = attr(n, "name");
        c.id = attr(n, "id");
        controls.push_back(std::move(c));
    }
    return controls;
}

xmlNode* find_form(xmlNode* root, const QString& key)
{
    // The first form in document order whose name or id equals the key wins.
    for (xmlNode* n = root; n; n = next_node(n, root))
        if (is_element(n, "form") && (attr(n, "name") == key || attr(n, "id") == key)) return n;
    return nullptr;
}

QUrl base_url(xmlNode* root, const QUrl& page_url)
{
    // The first base element with an href wins; a relative href is resolved against the page
    // address.
    for (xmlNode* n = root; n; n = next_node(n, root))
        if (is_element(n, "base") && has_attr(n, "href"))
            return page_url.resolved(QUrl(attr(n, "href").trimmed()));
    return page_url;
}

bool same_https_origin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == QStringLiteral("https") && b.scheme() == QStringLiteral("https")
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

QByteArray form_bytes(const QString& text)
{
    return crlf_line_breaks(text).toUtf8();
}

QByteArray percent_encoded(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // These bytes pass unchanged, a space becomes '+', and every other byte becomes %XX in
        // upper-case hex: "a b&" gives "a+b%26".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
            || c == '-' || c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

QByteArray part_name(const QString& name)
{
    QByteArray n = form_bytes(name);
    // A quote or line break in a name is escaped so it can neither end the quoted name nor start a
    // new header line of the part.
    return n.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
}

shell::Result<FormSubmission> refused(const QString& why)
{
    return shell::Result<FormSubmission>::fail(why.toStdString(), platform::MsgStyle::error,
                                               shell::MsgKind::box);
}

}   // namespace

shell::Result<FormSubmission> fill_report_form(const QByteArray& page, const QUrl& page_url,
                                               const QByteArray& charset,
                                               const ReportFields& values)
{
    const Doc doc = read_page(page, page_url, charset);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // An empty page or a failed parse leaves no root element.
    if (!root) return refused(QStringLiteral("The page holds no document."));
    xmlNode* form = find_form(root, QStringLiteral("xform"));
    if (!form) return refused(QStringLiteral("The page has no form \"xform\"."));

    FormSubmission s;
    const QString action = attr(form, "action").trimmed();
    // An empty action submits to the page's own address; any other is resolved against the base
    // element's address.
    s.action = action.isEmpty() ? page_url : base_url(root, page_url).resolved(QUrl(action));
    s.action.setFragment(QString());
    if (!same_https_origin(s.action, page_url))
        return refused(QStringLiteral("The form would send the report to ")
                       + s.action.toDisplayString() + QStringLiteral(", not to ") + page_url.host()
                       + QStringLiteral(" over HTTPS."));
    // Any method but "post", a missing one included, submits as GET.
    s.method = attr(form, "method").trimmed().toLower() == QStringLiteral("post") ? "POST" : "GET";
    const QString enctype = attr(form, "enctype").trimmed().toLower();
    // An unknown or missing enctype falls back to URL encoding.
    s.enctype =
        enctype == QStringLiteral("multipart/form-data") || enctype == QStringLiteral("text/plain")
            ? enctype.toLatin1()
            : QByteArray("application/x-www-form-urlencoded");

    std::vector<Control> controls = controls_of(form);
    const std::pair<const char*, const QString*> report[] = {{"xpackage", &values.package},
                                                             {"xname", &values.name},
                                                             {"xemail", &values.email},
                                                             {"xmessage", &values.message}};
    for (const auto& [key, value] : report) {
        const QString k = QString::fromLatin1(key);
        // A field found by its id alone still needs a name to be sent.
        const auto it = std::find_if(controls.begin(), controls.end(), [&](const Control& c) {
            // The first settable control in page order whose name or id matches the key takes the
            // value.
            return c.settable && !c.name.isEmpty() && (c.name == k || c.id == k);
        });
        if (it == controls.end())
            return refused(QStringLiteral("The form \"xform\" has no field \"") + k
                           + QStringLiteral("\"."));
        // Whatever the field held is replaced by exactly one value.
        it->values = QStringList{*value};
    }
    for (const Control& c : controls) {
        if (c.name.isEmpty()) continue;
        // One pair per value: an unchecked box adds none, a multiple select may add several.
        for (const QString& v : c.values) s.fields.push_back({c.name, v});
    }
    return shell::Result<FormSubmission>::ok(std::move(s));
}

QByteArray url_encoded(const QList<FormField>& fields)
{
    QByteArray out;
    for (const FormField& f : fields) {
        if (!out.isEmpty()) out += '&';
        out += percent_encoded(form_bytes(f.name)) + '=' + percent_encoded(form_bytes(f.value));
    }
    return out;
}

FormRequest encode_form(const FormSubmission& form, const QByteArray& boundary)
{
    FormRequest r;
    r.url = form.action;
    r.method = form.method;
    if (form.method == "GET") {
        // For GET the fields replace the action's query, the enctype plays no part, and body and
        // content type stay empty.
        r.url.setQuery(QString::fromLatin1(url_encoded(form.fields)));
        return r;
    }
    if (form.enctype == "multipart/form-data") {
        for (const FormField& f : form.fields)
            r.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\""
                      + part_name(f.name) + "\"\r\n\r\n" + form_bytes(f.value) + "\r\n";
        r.body += "--" + boundary + "--\r\n";
        r.content_type = "multipart/form-data; boundary=" + boundary;
    } else if (form.enctype == "text/plain") {
        for (const FormField& f : form.fields)
            r.body += form_bytes(f.name) + '=' + form_bytes(f.value) + "\r\n";
        r.content_type = "text/plain";
    } else {
        r.body = url_encoded(form.fields);
        r.content_type = "application/x-www-form-urlencoded";
    }
    return r;
}

}   // namespace services
