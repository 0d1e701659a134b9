<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>HelpContent</name>
    <message>
        <source>No help file was named.</source>
        <translation>Es wurde keine Hilfedatei angegeben.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be found. Reinstall the program to get it back.</source>
        <translation>Die Hilfedatei %1 ist nicht zu finden. Installieren Sie das Programm neu, um sie zurückzubekommen.</translation>
    </message>
    <message>
        <source>The help file %1 is a folder, not a file.</source>
        <translation>Die Hilfedatei %1 ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be opened: %2.</source>
        <translation>Die Hilfedatei %1 lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>The help file %1 is empty. Reinstall the program to get it back.</source>
        <translation>Die Hilfedatei %1 ist leer. Installieren Sie das Programm neu, um sie zurückzubekommen.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Quavrel Thumbnailer Help</source>
        <translation>Hilfe zu Quavrel Thumbnailer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation>Vom Ende her fortgesetzt</translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Vom Anfang her fortgesetzt</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
</context>
<context>
    <name>core</name>
    <message>
        <source>the picture could not be read: %1</source>
        <translation>das Bild konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 could not be saved in %2: %3</source>
        <translation>%1 konnte nicht in %2 gespeichert werden: %3</translation>
    </message>
    <message>
        <source>%1 of %2 (%3 %)</source>
        <translation>%1 von %2 (%3 %)</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Twips</source>
        <translation>Twips</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation>Zentimeter</translation>
    </message>
    <message>
        <source>Millimeters</source>
        <translation>Millimeter</translation>
    </message>
    <message>
        <source>an unexpected error stopped it (%1)</source>
        <translation>ein unerwarteter Fehler hat es verhindert (%1)</translation>
    </message>
</context>
<context>
    <name>failures</name>
    <message>
        <source>the height given for the thumbnails is 0, so the picture&apos;s proportions cannot be kept.</source>
        <translation>die für die Vorschaubilder angegebene Höhe ist 0, daher können die Proportionen des Bildes nicht beibehalten werden.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is below zero.</source>
        <translation>die für die Vorschaubilder angegebene Breite ist kleiner als null.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is below zero.</source>
        <translation>die für die Vorschaubilder angegebene Höhe ist kleiner als null.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is 0.</source>
        <translation>die für die Vorschaubilder angegebene Breite ist 0.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is 0.</source>
        <translation>die für die Vorschaubilder angegebene Höhe ist 0.</translation>
    </message>
    <message>
        <source>the file gives the picture no size</source>
        <translation>die Datei gibt dem Bild keine Größe</translation>
    </message>
    <message>
        <source>no thumbnail name can be made from its name.</source>
        <translation>aus seinem Namen lässt sich kein Name für das Vorschaubild bilden.</translation>
    </message>
    <message>
        <source>the file cannot be opened (%1).</source>
        <translation>die Datei lässt sich nicht öffnen (%1).</translation>
    </message>
    <message>
        <source>the file is damaged (%1).</source>
        <translation>die Datei ist beschädigt (%1).</translation>
    </message>
    <message>
        <source>the file %1 cannot be found.</source>
        <translation>die Datei %1 lässt sich nicht finden.</translation>
    </message>
    <message>
        <source>the program holds no picture named %1.</source>
        <translation>das Programm enthält kein Bild namens %1.</translation>
    </message>
    <message>
        <source>%1 cannot be read by this program.</source>
        <translation>%1 kann von diesem Programm nicht gelesen werden.</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>das Bild ist zu groß zum Laden (es hat %1 x %2 Pixel, und dieses Programm lädt Bilder mit bis zu %3 Millionen Pixeln und %4 Pixeln je Seite).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads JPEG pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>das Bild ist zu groß zum Laden (es hat %1 x %2 Pixel, und dieses Programm lädt JPEG-Bilder mit bis zu %3 Millionen Pixeln und %4 Pixeln je Seite).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads progressive JPEG (with its colour sampling) pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>das Bild ist zu groß zum Laden (es hat %1 x %2 Pixel, und dieses Programm lädt progressive JPEG-Bilder (bei dieser Farbabtastung) mit bis zu %3 Millionen Pixeln und %4 Pixeln je Seite).</translation>
    </message>
    <message>
        <source>the file is too large to load (it holds %1 MB).</source>
        <translation>die Datei ist zu groß zum Laden (sie ist %1 MB groß).</translation>
    </message>
    <message>
        <source>the file cannot be read (%1).</source>
        <translation>die Datei kann nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>the picture cannot be stretched (%1).</source>
        <translation>das Bild kann nicht skaliert werden (%1).</translation>
    </message>
    <message>
        <source>the picture could not be stretched to %1 x %2 pixels.</source>
        <translation>das Bild konnte nicht auf %1 x %2 Pixel skaliert werden.</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels).</source>
        <translation>das Vorschaubild ist zu groß zum Erstellen (es hätte %1 x %2 Pixel).</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels, and this program makes thumbnails of up to %3 million pixels and %4 pixels a side).</source>
        <translation>das Vorschaubild ist zu groß zum Erstellen (es hätte %1 x %2 Pixel, und dieses Programm erstellt Vorschaubilder mit bis zu %3 Millionen Pixeln und %4 Pixeln je Seite).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program %1 cannot be started (%2).</source>
        <translation>die Bilder können nicht gelesen werden, weil das Dekodierprogramm %1 nicht gestartet werden kann (%2).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because this program has too many open files for %1.</source>
        <translation>die Bilder können nicht gelesen werden, weil dieses Programm für %1 zu viele Dateien geöffnet hat.</translation>
    </message>
    <message>
        <source>there is not enough memory for %1.</source>
        <translation>es ist nicht genug Speicher für %1 vorhanden.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because %1 cannot be made (%2).</source>
        <translation>die Bilder können nicht gelesen werden, weil das Anlegen für %1 fehlschlägt (%2).</translation>
    </message>
    <message>
        <source>the folder of %1 cannot be found.</source>
        <translation>der Ordner von %1 lässt sich nicht finden.</translation>
    </message>
    <message>
        <source>the file %1 would be larger than the system lets a file grow.</source>
        <translation>die Datei %1 würde größer werden, als das System es für eine Datei zulässt.</translation>
    </message>
    <message>
        <source>the folder %1 does not exist.</source>
        <translation>der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>the path %1 is not a folder.</source>
        <translation>der Pfad %1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>the path %1 is a folder.</source>
        <translation>der Pfad %1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written to.</source>
        <translation>in den Ordner %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>the file system refuses the name %1.</source>
        <translation>das Dateisystem lehnt den Namen %1 ab.</translation>
    </message>
    <message>
        <source>the thumbnail cannot be saved (%1).</source>
        <translation>das Vorschaubild kann nicht gespeichert werden (%1).</translation>
    </message>
    <message>
        <source>the file %1 is read-only.</source>
        <translation>die Datei %1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>its BMP header has an unknown size of %1 bytes</source>
        <translation>ihr BMP-Header hat eine unbekannte Größe von %1 Byte</translation>
    </message>
    <message>
        <source>its header gives a size of %1 x %2 pixels</source>
        <translation>ihr Header gibt eine Größe von %1 x %2 Pixeln an</translation>
    </message>
    <message>
        <source>its header gives %1 bits per pixel</source>
        <translation>ihr Header gibt %1 Bit je Pixel an</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels at %3 bits</source>
        <translation>ein Symbolbild hat eine Größe von %1 x %2 Pixeln bei %3 Bit</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels</source>
        <translation>ein Symbolbild hat eine Größe von %1 x %2 Pixeln</translation>
    </message>
    <message>
        <source>its picture is %1 x %2 pixels where its header declares %3 x %4</source>
        <translation>ihr Bild hat %1 x %2 Pixel, während ihr Header %3 x %4 angibt</translation>
    </message>
    <message>
        <source>its header gives a size of less than one pixel, %1 x %2 units at %3 units per inch</source>
        <translation>ihr Header gibt eine Größe von weniger als einem Pixel an, %1 x %2 Einheiten bei %3 Einheiten je Zoll</translation>
    </message>
    <message>
        <source>its %1 cannot be played</source>
        <translation>ihr %1 kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>record %1 of kind %2</source>
        <translation>Datensatz %1 vom Typ %2</translation>
    </message>
    <message>
        <source>record %1 has an impossible size</source>
        <translation>Datensatz %1 hat eine unmögliche Größe</translation>
    </message>
    <message>
        <source>the picture was not read, because the program is ending.</source>
        <translation>das Bild wurde nicht gelesen, weil das Programm beendet wird.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program cannot shut itself off.</source>
        <translation>die Bilder können nicht gelesen werden, weil sich das Dekodierprogramm nicht abschotten kann.</translation>
    </message>
    <message>
        <source>the reader was ended from outside while it read this picture.</source>
        <translation>der Leseprozess wurde von außen beendet, während er dieses Bild las.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program does not take requests.</source>
        <translation>die Bilder können nicht gelesen werden, weil das Dekodierprogramm keine Anfragen annimmt.</translation>
    </message>
    <message>
        <source>the thumbnail would have no pixels.</source>
        <translation>das Vorschaubild hätte keine Pixel.</translation>
    </message>
    <message>
        <source>the thumbnail</source>
        <translation>das Vorschaubild</translation>
    </message>
    <message>
        <source>the socket to the decoding program</source>
        <translation>die Socket-Verbindung zum Dekodierprogramm</translation>
    </message>
    <message>
        <source>the pipe from the decoding program</source>
        <translation>die Pipe vom Dekodierprogramm</translation>
    </message>
    <message>
        <source>the decoding program&apos;s descriptors</source>
        <translation>die Deskriptoren des Dekodierprogramms</translation>
    </message>
    <message>
        <source>the picture</source>
        <translation>das Bild</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>no picture was asked for.</source>
        <translation>es wurde kein Bild angefordert.</translation>
    </message>
    <message>
        <source>the picture was not read, because it is no longer wanted.</source>
        <translation>das Bild wurde nicht gelesen, weil es nicht mehr benötigt wird.</translation>
    </message>
    <message>
        <source>the picture could not be read.</source>
        <translation>das Bild konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>the picture made the reader fail.</source>
        <translation>das Bild hat den Leseprozess scheitern lassen.</translation>
    </message>
    <message>
        <source>reading it took too long.</source>
        <translation>das Lesen hat zu lange gedauert.</translation>
    </message>
    <message>
        <source>reading it needed more memory than a reader may take.</source>
        <translation>das Lesen hat mehr Speicher gebraucht, als ein Leseprozess belegen darf.</translation>
    </message>
    <message>
        <source>the picture has no pixels.</source>
        <translation>das Bild hat keine Pixel.</translation>
    </message>
    <message>
        <source>the picture gets no thumbnail at the size chosen.</source>
        <translation>bei der gewählten Größe ergibt das Bild kein Vorschaubild.</translation>
    </message>
    <message>
        <source>the thumbnail has no pixels.</source>
        <translation>das Vorschaubild hat keine Pixel.</translation>
    </message>
    <message>
        <source>it ends before its picture data is complete</source>
        <translation>sie endet, bevor ihre Bilddaten vollständig sind</translation>
    </message>
    <message>
        <source>its compressed data runs outside the picture</source>
        <translation>ihre komprimierten Daten reichen über das Bild hinaus</translation>
    </message>
    <message>
        <source>it uses colours its palette does not hold</source>
        <translation>sie verwendet Farben, die ihre Palette nicht enthält</translation>
    </message>
    <message>
        <source>its BMP header is cut short</source>
        <translation>ihr BMP-Header ist abgeschnitten</translation>
    </message>
    <message>
        <source>an OS/2 2.x bitmap with Huffman compression</source>
        <translation>eine Bitmap im Format OS/2 2.x mit Huffman-Kompression</translation>
    </message>
    <message>
        <source>its header gives a compression that does not fit its pixels</source>
        <translation>ihr Header gibt eine Kompression an, die nicht zu ihren Pixeln passt</translation>
    </message>
    <message>
        <source>its colour masks are not valid</source>
        <translation>ihre Farbmasken sind ungültig</translation>
    </message>
    <message>
        <source>the file is empty.</source>
        <translation>die Datei ist leer.</translation>
    </message>
    <message>
        <source>an enhanced metafile (EMF)</source>
        <translation>ein erweitertes Metafile (EMF)</translation>
    </message>
    <message>
        <source>a PNG picture</source>
        <translation>ein PNG-Bild</translation>
    </message>
    <message>
        <source>the file is not a picture (it holds text).</source>
        <translation>die Datei ist kein Bild (sie enthält Text).</translation>
    </message>
    <message>
        <source>the file is not a picture of a kind this program reads (JPEG, BMP, GIF, icon or metafile).</source>
        <translation>die Datei ist kein Bild einer Art, die dieses Programm liest (JPEG, BMP, GIF, Symbol oder Metafile).</translation>
    </message>
    <message>
        <source>the thumbnail has no size.</source>
        <translation>das Vorschaubild hat keine Größe.</translation>
    </message>
    <message>
        <source>a 12-bit JPEG</source>
        <translation>ein 12-Bit-JPEG</translation>
    </message>
    <message>
        <source>its picture data ends early or is corrupt</source>
        <translation>ihre Bilddaten enden zu früh oder sind fehlerhaft</translation>
    </message>
    <message>
        <source>a JPEG picture with 12 (or other than 8) bits per sample</source>
        <translation>ein JPEG-Bild mit 12 (oder anderen als 8) Bit je Abtastwert</translation>
    </message>
    <message>
        <source>this kind of JPEG compression (lossless or hierarchical)</source>
        <translation>diese Art der JPEG-Kompression (verlustfrei oder hierarchisch)</translation>
    </message>
    <message>
        <source>there is not enough memory to load the picture.</source>
        <translation>es ist nicht genug Speicher vorhanden, um das Bild zu laden.</translation>
    </message>
    <message>
        <source>its GIF header is cut short</source>
        <translation>ihr GIF-Header ist abgeschnitten</translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation>sie enthält kein Bild</translation>
    </message>
    <message>
        <source>its data is corrupt</source>
        <translation>ihre Daten sind fehlerhaft</translation>
    </message>
    <message>
        <source>its icon header is cut short</source>
        <translation>ihr Symbol-Header ist abgeschnitten</translation>
    </message>
    <message>
        <source>it holds no image</source>
        <translation>sie enthält kein Symbolbild</translation>
    </message>
    <message>
        <source>an image of the icon lies outside the file</source>
        <translation>ein Symbolbild liegt außerhalb der Datei</translation>
    </message>
    <message>
        <source>an image of the icon is larger than its directory declares</source>
        <translation>ein Symbolbild ist größer, als das Verzeichnis des Symbols angibt</translation>
    </message>
    <message>
        <source>its picture data cannot be read</source>
        <translation>ihre Bilddaten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>die Festplatte ist voll.</translation>
    </message>
    <message>
        <source>the disk could not be written to (an input or output error).</source>
        <translation>auf die Festplatte konnte nicht geschrieben werden (ein Ein-/Ausgabefehler).</translation>
    </message>
    <message>
        <source>there is no thumbnail to save.</source>
        <translation>es gibt kein Vorschaubild zum Speichern.</translation>
    </message>
    <message>
        <source>there is no picture to save.</source>
        <translation>es gibt kein Bild zum Speichern.</translation>
    </message>
    <message>
        <source>the picture is too large for a BMP file.</source>
        <translation>das Bild ist zu groß für eine BMP-Datei.</translation>
    </message>
    <message>
        <source>the thumbnail has no file name.</source>
        <translation>das Vorschaubild hat keinen Dateinamen.</translation>
    </message>
    <message>
        <source>there is not enough memory to save it.</source>
        <translation>es ist nicht genug Speicher vorhanden, um es zu speichern.</translation>
    </message>
    <message>
        <source>there is not enough memory to stretch the picture.</source>
        <translation>es ist nicht genug Speicher vorhanden, um das Bild zu skalieren.</translation>
    </message>
    <message>
        <source>metafiles cannot be drawn, because the fonts they need are not installed (the Debian package fonts-urw-base35).</source>
        <translation>Metafiles können nicht gezeichnet werden, weil die Schriften, die sie brauchen, nicht installiert sind (das Debian-Paket fonts-urw-base35).</translation>
    </message>
    <message>
        <source>there is not enough memory to draw the metafile.</source>
        <translation>es ist nicht genug Speicher vorhanden, um das Metafile zu zeichnen.</translation>
    </message>
    <message>
        <source>its header gives 0 units per inch</source>
        <translation>ihr Header gibt 0 Einheiten je Zoll an</translation>
    </message>
    <message>
        <source>its header gives an empty frame</source>
        <translation>ihr Header gibt einen leeren Rahmen an</translation>
    </message>
    <message>
        <source>it draws nothing</source>
        <translation>sie zeichnet nichts</translation>
    </message>
    <message>
        <source>the metafile cannot be drawn, because the metafile library could not start.</source>
        <translation>das Metafile kann nicht gezeichnet werden, weil die Metafile-Bibliothek nicht starten konnte.</translation>
    </message>
    <message>
        <source>its metafile header is not valid</source>
        <translation>ihr Metafile-Header ist ungültig</translation>
    </message>
    <message>
        <source>it ends before its last record</source>
        <translation>sie endet vor ihrem letzten Datensatz</translation>
    </message>
    <message>
        <source>it takes too long to draw</source>
        <translation>sie braucht zu lange zum Zeichnen</translation>
    </message>
    <message>
        <source>its records cannot be played</source>
        <translation>ihre Datensätze können nicht abgespielt werden</translation>
    </message>
    <message>
        <source>its metafile header is cut short</source>
        <translation>ihr Metafile-Header ist abgeschnitten</translation>
    </message>
    <message>
        <source>the pixels cannot be handed over, because the shared memory is missing.</source>
        <translation>die Pixel können nicht übergeben werden, weil der gemeinsame Speicher fehlt.</translation>
    </message>
</context>
<context>
    <name>forms</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Thanx for using our thumbnailer! Watch this URL for more free stuff from the friendly folks at Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</source>
        <translation>Danke, dass Sie unseren Thumbnailer benutzen! Unter dieser Adresse gibt es mehr freie Programme von den netten Leuten bei Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Webadresse</translation>
    </message>
</context>
<context>
    <name>frmExport</name>
    <message>
        <source>Creating Thumbnails...</source>
        <translation>Vorschaubilder werden erstellt...</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Vorschaubild</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Exporting To %1 as...</source>
        <translation>Export nach %1 als...</translation>
    </message>
    <message>
        <source>Thumbnails exported...</source>
        <translation>Vorschaubilder exportiert...</translation>
    </message>
    <message>
        <source>No thumbnails exported...</source>
        <translation>Keine Vorschaubilder exportiert...</translation>
    </message>
    <message>
        <source>Thumbnails exported with errors...</source>
        <translation>Vorschaubilder mit Fehlern exportiert...</translation>
    </message>
    <message>
        <source>Procedure Completed</source>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>Completed with errors</source>
        <translation>Mit Fehlern abgeschlossen</translation>
    </message>
    <message>
        <source>Thanx !</source>
        <translation>Danke !</translation>
    </message>
    <message>
        <source>The thumbnail could not be made:</source>
        <translation>Das Vorschaubild konnte nicht erstellt werden:</translation>
    </message>
    <message>
        <source>None of the %1 thumbnails could be made:</source>
        <translation>Keines der %1 Vorschaubilder konnte erstellt werden:</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made:</source>
        <translation>
            <numerusform>%n von %1 Vorschaubildern konnte nicht erstellt werden:</numerusform>
            <numerusform>%n von %1 Vorschaubildern konnten nicht erstellt werden:</numerusform>
        </translation>
    </message>
    <message>
        <source>... and %1 more picture.</source>
        <translation>... und %1 weiteres Bild.</translation>
    </message>
    <message>
        <source>... and %1 more pictures.</source>
        <translation>... und %1 weitere Bilder.</translation>
    </message>
    <message>
        <source>Do you really want to abort the creation of the thumbnails?</source>
        <translation>Wollen Sie das Erstellen der Vorschaubilder wirklich abbrechen?</translation>
    </message>
    <message>
        <source>Exporting To </source>
        <translation>Export nach </translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>frmGraphical</name>
    <message>
        <source>Define the size graphically</source>
        <translation>Größe grafisch festlegen</translation>
    </message>
    <message>
        <source>%1  x  %2 %3</source>
        <translation>%1  x  %2 %3</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Drives</source>
        <translation>Laufwerke</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10 %</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20 %</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30 %</translation>
    </message>
    <message>
        <source>40%</source>
        <translation>40 %</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50 %</translation>
    </message>
    <message>
        <source>60%</source>
        <translation>60 %</translation>
    </message>
    <message>
        <source>70%</source>
        <translation>70 %</translation>
    </message>
    <message>
        <source>80%</source>
        <translation>80 %</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Maßstab</translation>
    </message>
    <message>
        <source>Manual size</source>
        <translation>Größe von Hand</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 for help</source>
        <translation>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 für Hilfe</translation>
    </message>
    <message>
        <source>ERROR!</source>
        <translation>FEHLER!</translation>
    </message>
    <message>
        <source>No images to create thumbnails for!</source>
        <translation>Keine Bilder, aus denen Vorschaubilder erstellt werden können!</translation>
    </message>
    <message>
        <source>You have to select a scale for the thumbnails!</source>
        <translation>Sie müssen einen Maßstab für die Vorschaubilder wählen!</translation>
    </message>
    <message>
        <source>Missing or invalid dimensions for thumbnail!</source>
        <translation>Fehlende oder ungültige Maße für das Vorschaubild!</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Auswahl</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Thumbnail  Settings</source>
        <translation>Einstellungen der Vorschaubilder</translation>
    </message>
    <message>
        <source>Thumbnails Size</source>
        <translation>Größe der Vorschaubilder</translation>
    </message>
    <message>
        <source>Define using scale...</source>
        <translation>Mit Maßstab...</translation>
    </message>
    <message>
        <source>or define manually...</source>
        <translation>oder von Hand...</translation>
    </message>
    <message>
        <source>Graphical</source>
        <translation>Grafisch</translation>
    </message>
    <message>
        <source>Preserve Aspect Ratio</source>
        <translation>Proportionen beibehalten</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Create Website</source>
        <translation>Webseite erstellen</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>quavrel-help</name>
    <message>
        <source>Usage: quavrel-help [FILE] [--contents]
Show FILE, a help file of the Quavrel Thumbnailer wizard, in a window of its
own; without FILE, the wizard&apos;s own help file. The wizard starts it when F1 is
pressed. Started again for the same file, it brings the open window to the
front instead of opening another.

      --contents   open the file at its contents (the only way it opens)
      --help       show this help and exit
      --version    show the version and exit
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.</extracomment>
        <translation>Aufruf: quavrel-help [DATEI] [--contents]
Zeigt DATEI, eine Hilfedatei des Assistenten Quavrel Thumbnailer, in einem
eigenen Fenster; ohne DATEI die Hilfedatei des Assistenten. Der Assistent
startet es, wenn F1 gedrückt wird. Erneut für dieselbe Datei gestartet, holt es
das offene Fenster nach vorn, statt ein weiteres zu öffnen.

      --contents   die Datei bei ihrem Inhalt öffnen (anders öffnet sie nicht)
      --help       diese Hilfe zeigen und beenden
      --version    die Version zeigen und beenden
</translation>
    </message>
</context>
<context>
    <name>quavrel-thumbnailer</name>
    <message>
        <source>Usage: quavrel-thumbnailer [PICTURE]...
Start the Quavrel Thumbnailer wizard, which makes BMP thumbnails of JPEG, BMP,
GIF, icon and Windows metafile pictures. Given PICTUREs, as a file manager
gives them, it opens in the folder of the first one with the named pictures of
that folder selected.

      --help       show this help and exit
      --version    show the version and exit

quavrel-thumbnails makes the same thumbnails from the command line, without a
window.
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.</extracomment>
        <translation>Aufruf: quavrel-thumbnailer [BILD]...
Startet den Assistenten Quavrel Thumbnailer, der BMP-Vorschaubilder von JPEG-,
BMP-, GIF-, Symbol- und Windows-Metafile-Bildern macht. Mit BILDERN, wie eine
Dateiverwaltung sie übergibt, öffnet er sich im Ordner des ersten, mit den
genannten Bildern dieses Ordners ausgewählt.

      --help       diese Hilfe zeigen und beenden
      --version    die Version zeigen und beenden

quavrel-thumbnails macht dieselben Vorschaubilder auf der Befehlszeile, ohne
Fenster.
</translation>
    </message>
</context>
<context>
    <name>quavrel-thumbnails</name>
    <message>
        <source>Try &apos;quavrel-thumbnails --help&apos; for more information.
</source>
        <translation>Weitere Informationen mit &apos;quavrel-thumbnails --help&apos;.
</translation>
    </message>
    <message>
        <source>invalid unit %1: choose pixels, twips, inches, centimeters or millimeters</source>
        <extracomment>The unit names are the values the option takes: they stay in English.</extracomment>
        <translation>ungültige Einheit %1: wählen Sie pixels, twips, inches, centimeters oder millimeters</translation>
    </message>
    <message>
        <source>the output folder is empty</source>
        <translation>der Ausgabeordner ist leer</translation>
    </message>
    <message>
        <source>invalid number of jobs %1: give a whole number from 1 to %2</source>
        <translation>ungültige Zahl von Aufträgen %1: geben Sie eine ganze Zahl von 1 bis %2 an</translation>
    </message>
    <message>
        <source>invalid resolution %1: give dots per inch from 1 to 9600</source>
        <translation>ungültige Auflösung %1: geben Sie Punkte je Zoll von 1 bis 9600 an</translation>
    </message>
    <message>
        <source>--quiet and --verbose cannot be used together</source>
        <translation>--quiet und --verbose können nicht zusammen verwendet werden</translation>
    </message>
    <message>
        <source>--scale cannot be used with --width, --height or --keep-proportions</source>
        <translation>--scale kann nicht mit --width, --height oder --keep-proportions verwendet werden</translation>
    </message>
    <message>
        <source>invalid percentage %1: give a whole number from 1 to 100</source>
        <translation>ungültiger Prozentsatz %1: geben Sie eine ganze Zahl von 1 bis 100 an</translation>
    </message>
    <message>
        <source>give both --width and --height</source>
        <translation>geben Sie sowohl --width als auch --height an</translation>
    </message>
    <message>
        <source>invalid width %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>ungültige Breite %1: geben Sie eine Zahl über 0 an (mindestens ein Twip, höchstens 2147483647 Twips)</translation>
    </message>
    <message>
        <source>invalid height %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>ungültige Höhe %1: geben Sie eine Zahl über 0 an (mindestens ein Twip, höchstens 2147483647 Twips)</translation>
    </message>
    <message>
        <source>no size given: use --scale, or --width and --height</source>
        <translation>keine Größe angegeben: verwenden Sie --scale oder --width und --height</translation>
    </message>
    <message>
        <source>no pictures given</source>
        <translation>keine Bilder angegeben</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>the folder could not be made: %1</source>
        <translation>der Ordner konnte nicht angelegt werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>stopped: %n of %1 thumbnails written</source>
        <translation>
            <numerusform>angehalten: %n von %1 Vorschaubildern geschrieben</numerusform>
            <numerusform>angehalten: %n von %1 Vorschaubildern geschrieben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made</source>
        <translation>
            <numerusform>%n von %1 Vorschaubildern konnte nicht erstellt werden</numerusform>
            <numerusform>%n von %1 Vorschaubildern konnten nicht erstellt werden</numerusform>
        </translation>
    </message>
    <message>
        <source>the folder cannot be read: %1</source>
        <translation>der Ordner kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>no pictures in %1</source>
        <translation>keine Bilder in %1</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other picture; none is made.</source>
        <translation>sein Vorschaubild %1 würde auch aus %2 und %3 weiteren Bild gemacht; keines wird gemacht.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other pictures; none is made.</source>
        <translation>sein Vorschaubild %1 würde auch aus %2 und %3 weiteren Bildern gemacht; keines wird gemacht.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2; neither is made.</source>
        <translation>sein Vorschaubild %1 würde auch aus %2 gemacht; keines der beiden wird gemacht.</translation>
    </message>
    <message>
        <source>its thumbnail would replace %1, which this run also reads; it is not made.</source>
        <translation>sein Vorschaubild würde %1 ersetzen, das dieser Lauf auch liest; es wird nicht gemacht.</translation>
    </message>
    <message>
        <source>memory exhausted</source>
        <translation>Speicher erschöpft</translation>
    </message>
    <message>
        <source>an unexpected error stopped it</source>
        <translation>ein unerwarteter Fehler hat den Lauf beendet</translation>
    </message>
    <message>
        <source>the manifest cannot be written: %1</source>
        <translation>das Protokoll kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the list of pictures is empty</source>
        <translation>die Liste der Bilder ist leer</translation>
    </message>
    <message>
        <source>the manifest&apos;s name is empty</source>
        <translation>der Name des Protokolls ist leer</translation>
    </message>
    <message>
        <source>--null is for the names of --files-from</source>
        <translation>--null gilt für die Namen von --files-from</translation>
    </message>
    <message>
        <source>--manifest=- and --verbose cannot be used together: both write to standard output</source>
        <translation>--manifest=- und --verbose können nicht zusammen verwendet werden: beide schreiben in die Standardausgabe</translation>
    </message>
    <message>
        <source>Usage: quavrel-thumbnails [OPTION]... PICTURE|FOLDER...
  or:  quavrel-thumbnails [OPTION]... --files-from=LIST [PICTURE|FOLDER]...
Make a thumbnail of each PICTURE, and of each picture in each FOLDER, as 24-bit
BMP files named thumbnail_NAME.bmp (NAME: the picture&apos;s name less its
extension), the way the Quavrel Thumbnailer wizard makes them from the same
choices.

A FOLDER stands for its pictures of the five kinds, by their extensions .jpg,
.jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico and .wmf (letter case ignored,
hidden files left out), in the wizard&apos;s order; files of the thumbnails&apos; names
in the destination are left out. A PICTURE named on its own is read whatever
its name.

Size (one of the two is needed):
  -s, --scale=P            P percent of each picture (a whole number, 1 to 100)
  -W, --width=W            the thumbnails&apos; width, in the unit of --unit
  -H, --height=H           the thumbnails&apos; height, in the unit of --unit
  -u, --unit=UNIT          pixels (the default), twips, inches, centimeters or
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   fit each picture inside W x H with its own proportions
      --dpi=D              dots per inch that join pixels and the other units
                             and that the BMP files record (default 96)

Pictures:
  -r, --recursive          walk the folders&apos; sub-folders too (not links to
                             folders); each thumbnail goes to its picture&apos;s
                             path below the folder, below DIR
  -T, --files-from=LIST    read more pictures and folders from LIST, one a line
                             (-: standard input)
  -0, --null               the names in LIST are separated by NUL bytes, as
                             find -print0 writes them
      --update             keep a thumbnail that is newer than its picture and
                             has the size these settings give it

Output:
  -o, --output=DIR         write the thumbnails into DIR, made when missing
                             (default: the current folder)
  -j, --jobs=N             read N pictures at a time, each in a helper process
                             (default: one per core; never more helpers
                             than there are pictures)
      --manifest=FILE      write a line for each picture to FILE (-: standard
                             output) as the run goes: picture, thumbnail,
                             status (written, skipped or failed), width,
                             height and reason, separated by tabs
  -q, --quiet              print nothing but failures
  -v, --verbose            print a line for each thumbnail written or kept
  -h, --help               show this help and exit
  -V, --version            show the version and exit

Two pictures that would get the same thumbnail are both refused, and neither
replaces the other; a picture whose thumbnail would replace another picture of
the run is refused too. A thumbnail of the same name from an earlier run is
replaced (or kept, with --update). On a terminal a progress line is shown on
standard error. Each picture that fails is named there with the reason.

Exit status:
  0    every thumbnail was written or kept
  1    some picture failed (all the others were tried), a folder held no
         pictures, or the destination or the output could not be written
  2    the command line is wrong
  130  interrupted (Ctrl+C): the pictures in progress were finished, no
         partial file is left

Examples:
  quavrel-thumbnails --scale 25 --output thumbs ~/Pictures
  quavrel-thumbnails -s 25 --recursive --update -o ~/thumbs ~/Pictures
  find ~/Pictures -name &apos;*.jpg&apos; -newer stamp -print0 |
    quavrel-thumbnails -s 25 --null --files-from=- -o thumbs
  quavrel-thumbnails -W 64 -H 64 -k -o icons logo.bmp
  quavrel-thumbnails --width 3 --height 2 --unit cm --dpi 300 photo.jpg
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines. The options, the unit names, the file kinds, the status words and the examples stay as they are.</extracomment>
        <translation>Aufruf: quavrel-thumbnails [OPTION]... BILD|ORDNER...
  oder: quavrel-thumbnails [OPTION]... --files-from=LISTE [BILD|ORDNER]...
Macht aus jedem BILD und aus jedem Bild in jedem ORDNER ein Vorschaubild als
24-Bit-BMP-Datei namens thumbnail_NAME.bmp (NAME: der Name des Bildes ohne
seine Endung), so wie der Assistent Quavrel Thumbnailer es aus denselben
Einstellungen macht.

Ein ORDNER steht für seine Bilder der fünf Arten, an ihren Endungen .jpg,
.jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico und .wmf erkannt (Groß- und
Kleinschreibung gleich, versteckte Dateien ausgenommen), in der Reihenfolge des
Assistenten; Dateien mit den Namen der Vorschaubilder im Ziel werden
ausgelassen. Ein einzeln genanntes BILD wird gelesen, wie immer es heißt.

Größe (eine der beiden Angaben ist nötig):
  -s, --scale=P            P Prozent jedes Bildes (eine ganze Zahl, 1 bis 100)
  -W, --width=W            die Breite der Vorschaubilder, in der Einheit --unit
  -H, --height=H           die Höhe der Vorschaubilder, in der Einheit --unit
  -u, --unit=EINHEIT       pixels (Vorgabe), twips, inches, centimeters oder
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   jedes Bild mit seinen Proportionen in W x H einpassen
      --dpi=D              Punkte je Zoll zwischen Pixeln und den anderen
                             Einheiten, in den BMP-Dateien vermerkt (Vorgabe 96)

Bilder:
  -r, --recursive          auch die Unterordner der Ordner durchgehen (keine
                             Verweise auf Ordner); jedes Vorschaubild kommt an
                             den Pfad seines Bildes unter dem Ordner, unter ZIEL
  -T, --files-from=LISTE   weitere Bilder und Ordner aus LISTE lesen, einen je
                             Zeile (-: Standardeingabe)
  -0, --null               die Namen in LISTE sind durch NUL-Bytes getrennt,
                             wie find -print0 sie schreibt
      --update             ein Vorschaubild behalten, das neuer als sein Bild
                             ist und die Größe hat, die diese Einstellungen
                             ergeben

Ausgabe:
  -o, --output=ZIEL        die Vorschaubilder in ZIEL schreiben, das angelegt
                             wird, wenn es fehlt (Vorgabe: der aktuelle Ordner)
  -j, --jobs=N             N Bilder zugleich lesen, jedes in einem Hilfsprozess
                             (Vorgabe: einer je Kern; nie mehr Hilfsprozesse
                             als Bilder)
      --manifest=DATEI     für jedes Bild eine Zeile in DATEI schreiben (-:
                             Standardausgabe), während der Lauf vorangeht: Bild,
                             Vorschaubild, Status (written, skipped oder
                             failed), Breite, Höhe und Grund, durch
                             Tabulatoren getrennt
  -q, --quiet              nur Fehlschläge ausgeben
  -v, --verbose            je geschriebenes oder behaltenes Vorschaubild eine
                             Zeile ausgeben
  -h, --help               diese Hilfe zeigen und beenden
  -V, --version            die Version zeigen und beenden

Zwei Bilder, die dasselbe Vorschaubild bekämen, werden beide abgelehnt, und
keines ersetzt das andere; ein Bild, dessen Vorschaubild ein anderes Bild des
Laufs ersetzen würde, wird ebenfalls abgelehnt. Ein Vorschaubild gleichen Namens
aus einem früheren Lauf wird ersetzt (oder mit --update behalten). Auf einem
Terminal erscheint in der Standardfehlerausgabe eine Fortschrittszeile. Jedes
Bild, das fehlschlägt, wird dort mit dem Grund genannt.

Rückgabewert:
  0    alle Vorschaubilder wurden geschrieben oder behalten
  1    ein Bild schlug fehl (alle anderen wurden versucht), ein Ordner enthielt
         keine Bilder, oder das Ziel oder die Ausgabe ließ sich nicht schreiben
  2    die Befehlszeile ist falsch
  130  unterbrochen (Strg+C): die begonnenen Bilder wurden fertig geschrieben,
         keine halbe Datei bleibt zurück

Beispiele:
  quavrel-thumbnails --scale 25 --output thumbs ~/Pictures
  quavrel-thumbnails -s 25 --recursive --update -o ~/thumbs ~/Pictures
  find ~/Pictures -name &apos;*.jpg&apos; -newer stamp -print0 |
    quavrel-thumbnails -s 25 --null --files-from=- -o thumbs
  quavrel-thumbnails -W 64 -H 64 -k -o icons logo.bmp
  quavrel-thumbnails --width 3 --height 2 --unit cm --dpi 300 photo.jpg
</translation>
    </message>
    <message>
        <source>the list cannot be read: %1</source>
        <translation>die Liste kann nicht gelesen werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails written</source>
        <translation>
            <numerusform>%n von %1 Vorschaubildern geschrieben</numerusform>
            <numerusform>%n von %1 Vorschaubildern geschrieben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n up to date</source>
        <translation>
            <numerusform>, %n aktuell</numerusform>
            <numerusform>, %n aktuell</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n could not be made</source>
        <translation>
            <numerusform>, %n konnte nicht erstellt werden</numerusform>
            <numerusform>, %n konnten nicht erstellt werden</numerusform>
        </translation>
    </message>
    <message>
        <source> (%1 thumbnail of the destination left out)</source>
        <translation> (%1 Vorschaubild des Ziels ausgelassen)</translation>
    </message>
    <message>
        <source> (%1 thumbnails of the destination left out)</source>
        <translation> (%1 Vorschaubilder des Ziels ausgelassen)</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>Schreibfehler: %1</translation>
    </message>
    <message>
        <source>the folder cannot be opened: %1</source>
        <translation>der Ordner lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>the folder cannot be written to: %1</source>
        <translation>in den Ordner kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the file %1 belongs to another user, and in this folder only a file&apos;s owner may replace it.</source>
        <translation>die Datei %1 gehört einem anderen Benutzer, und in diesem Ordner darf nur der Eigentümer einer Datei sie ersetzen.</translation>
    </message>
    <message>
        <source>the name %1 can be written only where /proc is mounted.</source>
        <translation>der Name %1 lässt sich nur schreiben, wo /proc eingehängt ist.</translation>
    </message>
    <message>
        <source>the folder %1 could not be made (%2).</source>
        <translation>der Ordner %1 konnte nicht angelegt werden (%2).</translation>
    </message>
    <message>
        <source>the path %1 is a link, and thumbnails are written only inside the destination.</source>
        <translation>der Pfad %1 ist ein Verweis, und Vorschaubilder werden nur innerhalb des Ziels geschrieben.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be opened (%2).</source>
        <translation>der Ordner %1 lässt sich nicht öffnen (%2).</translation>
    </message>
</context>
</TS>
