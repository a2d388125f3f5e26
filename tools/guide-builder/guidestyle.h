#pragma once

class QTextDocument;

// Gives the document parsed from Markdown the guide's look: full-width tables
// with thin grey rules, shaded header rows and some room in the cells, and
// headings in the colour of the program's dark bands.
void StyleGuide(QTextDocument &doc);
