#pragma once

// A small PDF written by hand that carries embedded files (in the document's list of embedded files
// and as its associated files, as a ZUGFeRD/Factur-X PDF does), plain or packed with Flate: the seeds
// of the PDF fuzz target and the PDFs of the tests of received invoices.

#include <QByteArray>
#include <QByteArrayList>
#include <algorithm>
#include <utility>
#include <vector>

struct EmbeddedInput {
    QByteArray name;
    QByteArray content;
    bool packed = false; // FlateDecode
};

inline QByteArray pdfWithFiles(std::vector<EmbeddedInput> files) {
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray names, associated;
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray spec = QByteArray::number(qsizetype(4 + 2 * i)) + " 0 R";
        names += "(" + files[i].name + ") " + spec + " ";
        associated += spec + " ";
    }
    object("<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + names + "] >> >> /AF [" +
           associated + "] >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray stream = QByteArray::number(qsizetype(5 + 2 * i)) + " 0 R";
        object("<< /Type /Filespec /F (" + files[i].name + ") /UF (" + files[i].name +
               ") /AFRelationship /Alternative /Desc (Rechnung) /EF << /F " + stream + " /UF " + stream +
               " >> >>");
        // qCompress writes four bytes of length before the zlib stream that Flate reads.
        const QByteArray data = files[i].packed ? qCompress(files[i].content).mid(4) : files[i].content;
        object("<< /Type /EmbeddedFile /Subtype /text#2Fxml " +
               QByteArray(files[i].packed ? "/Filter /FlateDecode " : "") + "/Length " +
               QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(offsets.size() + 1)) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
