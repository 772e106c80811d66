/*
 * Produces the ZUGFeRD/Factur-X hybrid PDF. The laid-out pages are rendered to an archival PDF,
 * and qpdf opens those bytes in memory. It attaches the CII XML as factur-x.xml, links it from the
 * catalogue's /AF array, replaces the XMP metadata and sets the information dictionary to the same
 * title, author, producer and times. writeHybridPdf chains rendering, embedding and writing, and
 * stops at the first step that yields no bytes, passing that step's German message through error.
 * All times come from HybridInfo, so the XMP, the info dictionary and the embedded file carry the
 * same dates.
 */
#include "einvoice/hybridpdf.h"

#include "files/outputfile.h"
#include "report/render.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace einvoice {

namespace {

// The attachment name. The XMP's fx:DocumentFileName repeats it as literal text, so both must
// change together.
const char* const xmlName = "factur-x.xml";

// Escapes &, <, > and quotes, so a title or firm name cannot break the XML of the XMP packet.
QString escaped(const QString& s) {
    return s.toHtmlEscaped();
}

// "2026-03-14T10:15:00+01:00" as XMP writes times.
QString xmpTime(const QDateTime& t) {
    // Converting to the time's own fixed offset makes ISODate append that offset to the wall-clock
    // time.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

// "D:20260314101500+01'00'" as the document information dictionary writes them.
std::string pdfTime(const QDateTime& t) {
    // The offset is in minutes, and the sign is taken before the absolute value is split. E.g. +60
    // gives +01'00', -330 gives -05'30'.
    const int offset = t.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2'%3'")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The wall-clock digits of the given time are written, followed by the zone suffix.
    return (QStringLiteral("D:") + t.toString(QStringLiteral("yyyyMMddHHmmss")) + zone).toStdString();
}

// The metadata: PDF/A-3B, the document's title and times, and the Factur-X description of the
// embedded invoice with the extension schema that PDF/A asks for properties it does not know.
QByteArray xmp(const HybridInfo& info, const QString& producer) {
    // One timestamp fills the create, modify and metadata dates; the multi-argument arg replaces
    // every %4.
    const QString t = xmpTime(info.time);
    QString x = QStringLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
        "<pdfaid:part>3</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:format>application/pdf</dc:format>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
        "<pdf:Producer>%3</pdf:Producer>\n</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "<xmp:CreatorTool>Orbantis</xmp:CreatorTool>\n<xmp:CreateDate>%4</xmp:CreateDate>\n"
        "<xmp:ModifyDate>%4</xmp:ModifyDate>\n<xmp:MetadataDate>%4</xmp:MetadataDate>\n</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
        "<fx:DocumentType>INVOICE</fx:DocumentType>\n<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>\n"
        "<fx:Version>1.0</fx:Version>\n<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>\n</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
        "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
        "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
        "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
        "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
        "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>\n"
        "<pdfaSchema:prefix>fx</pdfaSchema:prefix>\n<pdfaSchema:property><rdf:Seq>\n");
    // Each of the four fx properties written above gets a schema entry with its name, value type
    // Text, category external and a description.
    const char* const properties[][2] = {
        {"DocumentFileName", "The name of the embedded XML document"},
        {"DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER"},
        {"Version", "The actual version of the standard applying to the embedded XML document"},
        {"ConformanceLevel", "The conformance level of the embedded XML document"}};
    for (const auto& p : properties)
        x += QStringLiteral("<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>%1</pdfaProperty:name>"
                            "<pdfaProperty:valueType>Text</pdfaProperty:valueType>"
                            "<pdfaProperty:category>external</pdfaProperty:category>"
                            "<pdfaProperty:description>%2</pdfaProperty:description></rdf:li>\n")
                 .arg(QLatin1String(p[0]), QLatin1String(p[1]));
    x += QStringLiteral("</rdf:Seq></pdfaSchema:property>\n</rdf:li></rdf:Bag></pdfaExtension:schemas>\n"
                        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    // The placeholders are filled only after the loop, in one call, so a title containing "%2" is
    // not substituted again. The values are escaped; the time needs no escaping.
    return x.arg(escaped(info.title), escaped(info.author), escaped(producer), t).toUtf8();
}

} // namespace

// Any qpdf exception, whether from unreadable input bytes or from writing, yields empty bytes and,
// when error is given, a German message.
QByteArray embedInvoiceXml(const QByteArray& pdfIn, const QByteArray& ciiXml, const HybridInfo& info, QString* error) {
    try {
        QPDF pdf;
        // The name only labels qpdf's messages; the bytes are read from memory.
        pdf.processMemoryFile("Rechnung.pdf", pdfIn.constData(), size_t(pdfIn.size()));
        const QString producer = QStringLiteral("Orbantis");
        const std::string time = pdfTime(info.time);

        // The embedded stream carries the XML bytes unchanged, typed text/xml and dated with the
        // same PDF time as the info dictionary.
        QPDFEFStreamObjectHelper stream =
            QPDFEFStreamObjectHelper::createEFStream(pdf, std::string(ciiXml.constData(), size_t(ciiXml.size())));
        stream.setSubtype("text/xml");
        stream.setCreationDate(time);
        stream.setModDate(time);
        QPDFFileSpecObjectHelper spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, xmlName, stream);
        spec.setDescription("Factur-X Invoice");
        // The file spec is made indirect so that one object is referenced from both the
        // embedded-files name tree and /AF. /Alternative marks the XML as another form of the
        // visible invoice.
        QPDFObjectHandle specObject = pdf.makeIndirectObject(spec.getObjectHandle());
        specObject.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));
        QPDFEmbeddedFileDocumentHelper files(pdf);
        // Adds or replaces the entry under the same name, so embedding into a PDF that already
        // carries one keeps a single factur-x.xml.
        files.replaceEmbeddedFile(xmlName, QPDFFileSpecObjectHelper(specObject));

        QPDFObjectHandle root = pdf.getRoot();
        // /AF is replaced, not appended to, so it lists only the invoice XML.
        root.replaceKey("/AF", QPDFObjectHandle::newArray({specObject}));
        const QByteArray packet = xmp(info, producer);
        QPDFObjectHandle metadata = pdf.newStream(std::string(packet.constData(), size_t(packet.size())));
        metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        // Replacing /Metadata drops any XMP packet the input PDF had.
        root.replaceKey("/Metadata", metadata);

        // The information dictionary says what the metadata say, as PDF/A asks.
        QPDFObjectHandle infoDict = pdf.getTrailer().getKey("/Info");
        // When the input has no information dictionary, a new indirect one is put into the
        // trailer.
        if (!infoDict.isDictionary()) {
            infoDict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            pdf.getTrailer().replaceKey("/Info", infoDict);
        }
        infoDict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title.toStdString()));
        infoDict.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
        infoDict.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Orbantis"));
        infoDict.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
        // Plain PDF date strings, identical to those of the embedded file stream.
        infoDict.replaceKey("/CreationDate", QPDFObjectHandle::newString(time));
        infoDict.replaceKey("/ModDate", QPDFObjectHandle::newString(time));

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Raises the header to at least 1.7, the version PDF/A-3 builds on; a higher input version
        // is kept.
        writer.setMinimumPDFVersion("1.7");
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        // Copies the writer's buffer into a QByteArray, so the result does not depend on the
        // writer's buffer.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("Die E-Rechnung konnte nicht in die PDF-Datei eingebettet werden: %1")
                         .arg(QString::fromLocal8Bit(e.what()));
        return {};
    }
}

bool writeHybridPdf(const report::PageModel& pages, const QByteArray& ciiXml, const QString& path,
                    const HybridInfo& info, QString* error) {
    // Empty bytes from the renderer end here with a message about missing pages, and embedding is
    // never tried.
    const QByteArray plain = report::pdfBytes(pages, info.title, report::PdfKind::Archival);
    if (plain.isEmpty()) {
        if (error) *error = QStringLiteral("Die Rechnung hat keine Seiten; es wurde keine PDF-Datei geschrieben.");
        return false;
    }
    const QByteArray hybrid = embedInvoiceXml(plain, ciiXml, info, error);
    // embedInvoiceXml has already filled error when it returns empty bytes.
    if (hybrid.isEmpty()) return false;
    return files::writeFile(path, hybrid, error);
}

} // namespace einvoice
