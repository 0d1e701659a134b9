<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>HelpContent</name>
    <message>
        <source>No help file was named.</source>
        <translation>No se indicó ningún archivo de ayuda.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be found. Reinstall the program to get it back.</source>
        <translation>No se encuentra el archivo de ayuda %1. Vuelva a instalar el programa para recuperarlo.</translation>
    </message>
    <message>
        <source>The help file %1 is a folder, not a file.</source>
        <translation>El archivo de ayuda %1 es una carpeta, no un archivo.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be opened: %2.</source>
        <translation>No se puede abrir el archivo de ayuda %1: %2.</translation>
    </message>
    <message>
        <source>The help file %1 is empty. Reinstall the program to get it back.</source>
        <translation>El archivo de ayuda %1 está vacío. Vuelva a instalar el programa para recuperarlo.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Quavrel Thumbnailer Help</source>
        <translation>Ayuda de Quavrel Thumbnailer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Buscar:</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Cerrar la barra de búsqueda</translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation>Continuado desde el final</translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Continuado desde el principio</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>No encontrado</translation>
    </message>
</context>
<context>
    <name>core</name>
    <message>
        <source>the picture could not be read: %1</source>
        <translation>no se pudo leer la imagen: %1</translation>
    </message>
    <message>
        <source>%1 could not be saved in %2: %3</source>
        <translation>no se pudo guardar %1 en %2: %3</translation>
    </message>
    <message>
        <source>%1 of %2 (%3 %)</source>
        <translation>%1 de %2 (%3 %)</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Píxel</translation>
    </message>
    <message>
        <source>Twips</source>
        <translation>Twip</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>Pulgada</translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation>Centímetro</translation>
    </message>
    <message>
        <source>Millimeters</source>
        <translation>Milímetro</translation>
    </message>
    <message>
        <source>an unexpected error stopped it (%1)</source>
        <translation>un error inesperado lo impidió (%1)</translation>
    </message>
</context>
<context>
    <name>failures</name>
    <message>
        <source>the height given for the thumbnails is 0, so the picture&apos;s proportions cannot be kept.</source>
        <translation>la altura indicada para las miniaturas es 0, así que no se pueden mantener las proporciones de la imagen.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is below zero.</source>
        <translation>la anchura indicada para las miniaturas es menor que cero.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is below zero.</source>
        <translation>la altura indicada para las miniaturas es menor que cero.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is 0.</source>
        <translation>la anchura indicada para las miniaturas es 0.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is 0.</source>
        <translation>la altura indicada para las miniaturas es 0.</translation>
    </message>
    <message>
        <source>the file gives the picture no size</source>
        <translation>el archivo no da ningún tamaño a la imagen</translation>
    </message>
    <message>
        <source>no thumbnail name can be made from its name.</source>
        <translation>no se puede formar un nombre de miniatura a partir de su nombre.</translation>
    </message>
    <message>
        <source>the file cannot be opened (%1).</source>
        <translation>no se puede abrir el archivo (%1).</translation>
    </message>
    <message>
        <source>the file is damaged (%1).</source>
        <translation>el archivo está dañado (%1).</translation>
    </message>
    <message>
        <source>the file %1 cannot be found.</source>
        <translation>no se encuentra el archivo %1.</translation>
    </message>
    <message>
        <source>the program holds no picture named %1.</source>
        <translation>el programa no contiene ninguna imagen llamada %1.</translation>
    </message>
    <message>
        <source>%1 cannot be read by this program.</source>
        <translation>este programa no puede leer %1.</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>la imagen es demasiado grande para cargarla (mide %1 x %2 píxeles, y este programa carga imágenes de hasta %3 millones de píxeles y %4 píxeles por lado).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads JPEG pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>la imagen es demasiado grande para cargarla (mide %1 x %2 píxeles, y este programa carga imágenes JPEG de hasta %3 millones de píxeles y %4 píxeles por lado).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads progressive JPEG (with its colour sampling) pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>la imagen es demasiado grande para cargarla (mide %1 x %2 píxeles, y este programa carga imágenes JPEG progresivas (con su muestreo de color) de hasta %3 millones de píxeles y %4 píxeles por lado).</translation>
    </message>
    <message>
        <source>the file is too large to load (it holds %1 MB).</source>
        <translation>el archivo es demasiado grande para cargarlo (ocupa %1 MB).</translation>
    </message>
    <message>
        <source>the file cannot be read (%1).</source>
        <translation>no se puede leer el archivo (%1).</translation>
    </message>
    <message>
        <source>the picture cannot be stretched (%1).</source>
        <translation>no se puede escalar la imagen (%1).</translation>
    </message>
    <message>
        <source>the picture could not be stretched to %1 x %2 pixels.</source>
        <translation>no se pudo escalar la imagen a %1 x %2 píxeles.</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels).</source>
        <translation>la miniatura es demasiado grande para crearla (mediría %1 x %2 píxeles).</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels, and this program makes thumbnails of up to %3 million pixels and %4 pixels a side).</source>
        <translation>la miniatura es demasiado grande para crearla (mediría %1 x %2 píxeles, y este programa crea miniaturas de hasta %3 millones de píxeles y %4 píxeles por lado).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program %1 cannot be started (%2).</source>
        <translation>no se pueden leer las imágenes, porque no se puede iniciar el programa decodificador %1 (%2).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because this program has too many open files for %1.</source>
        <translation>no se pueden leer las imágenes, porque este programa tiene demasiados archivos abiertos para %1.</translation>
    </message>
    <message>
        <source>there is not enough memory for %1.</source>
        <translation>no hay memoria suficiente para %1.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because %1 cannot be made (%2).</source>
        <translation>no se pueden leer las imágenes, porque este programa no puede crear %1 (%2).</translation>
    </message>
    <message>
        <source>the folder of %1 cannot be found.</source>
        <translation>no se encuentra la carpeta de %1.</translation>
    </message>
    <message>
        <source>the file %1 would be larger than the system lets a file grow.</source>
        <translation>el archivo %1 superaría el tamaño máximo que el sistema permite a un archivo.</translation>
    </message>
    <message>
        <source>the folder %1 does not exist.</source>
        <translation>la carpeta %1 no existe.</translation>
    </message>
    <message>
        <source>the path %1 is not a folder.</source>
        <translation>la ruta %1 no es una carpeta.</translation>
    </message>
    <message>
        <source>the path %1 is a folder.</source>
        <translation>la ruta %1 es una carpeta.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written to.</source>
        <translation>no se puede escribir en la carpeta %1.</translation>
    </message>
    <message>
        <source>the file system refuses the name %1.</source>
        <translation>el sistema de archivos rechaza el nombre %1.</translation>
    </message>
    <message>
        <source>the thumbnail cannot be saved (%1).</source>
        <translation>no se puede guardar la miniatura (%1).</translation>
    </message>
    <message>
        <source>the file %1 is read-only.</source>
        <translation>el archivo %1 es de solo lectura.</translation>
    </message>
    <message>
        <source>its BMP header has an unknown size of %1 bytes</source>
        <translation>su cabecera BMP tiene un tamaño desconocido de %1 bytes</translation>
    </message>
    <message>
        <source>its header gives a size of %1 x %2 pixels</source>
        <translation>su cabecera indica un tamaño de %1 x %2 píxeles</translation>
    </message>
    <message>
        <source>its header gives %1 bits per pixel</source>
        <translation>su cabecera indica %1 bits por píxel</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels at %3 bits</source>
        <translation>una imagen del icono tiene un tamaño de %1 x %2 píxeles con %3 bits</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels</source>
        <translation>una imagen del icono tiene un tamaño de %1 x %2 píxeles</translation>
    </message>
    <message>
        <source>its picture is %1 x %2 pixels where its header declares %3 x %4</source>
        <translation>su imagen mide %1 x %2 píxeles, mientras que su cabecera declara %3 x %4</translation>
    </message>
    <message>
        <source>its header gives a size of less than one pixel, %1 x %2 units at %3 units per inch</source>
        <translation>su cabecera indica un tamaño de menos de un píxel, %1 x %2 unidades a %3 unidades por pulgada</translation>
    </message>
    <message>
        <source>its %1 cannot be played</source>
        <translation>no se puede reproducir su %1</translation>
    </message>
    <message>
        <source>record %1 of kind %2</source>
        <translation>registro %1 de tipo %2</translation>
    </message>
    <message>
        <source>record %1 has an impossible size</source>
        <translation>el registro %1 tiene un tamaño imposible</translation>
    </message>
    <message>
        <source>the picture was not read, because the program is ending.</source>
        <translation>no se leyó la imagen, porque el programa se está cerrando.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program cannot shut itself off.</source>
        <translation>no se pueden leer las imágenes, porque el programa decodificador no puede aislarse.</translation>
    </message>
    <message>
        <source>the reader was ended from outside while it read this picture.</source>
        <translation>el lector fue terminado desde fuera mientras leía esta imagen.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program does not take requests.</source>
        <translation>no se pueden leer las imágenes, porque el programa decodificador no acepta peticiones.</translation>
    </message>
    <message>
        <source>the thumbnail would have no pixels.</source>
        <translation>la miniatura no tendría píxeles.</translation>
    </message>
    <message>
        <source>the thumbnail</source>
        <translation>la miniatura</translation>
    </message>
    <message>
        <source>the socket to the decoding program</source>
        <translation>el conector hacia el programa decodificador</translation>
    </message>
    <message>
        <source>the pipe from the decoding program</source>
        <translation>la tubería desde el programa decodificador</translation>
    </message>
    <message>
        <source>the decoding program&apos;s descriptors</source>
        <translation>los descriptores del programa decodificador</translation>
    </message>
    <message>
        <source>the picture</source>
        <translation>la imagen</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es una carpeta</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>no picture was asked for.</source>
        <translation>no se pidió ninguna imagen.</translation>
    </message>
    <message>
        <source>the picture was not read, because it is no longer wanted.</source>
        <translation>no se leyó la imagen, porque ya no hace falta.</translation>
    </message>
    <message>
        <source>the picture could not be read.</source>
        <translation>no se pudo leer la imagen.</translation>
    </message>
    <message>
        <source>the picture made the reader fail.</source>
        <translation>la imagen hizo fallar al lector.</translation>
    </message>
    <message>
        <source>reading it took too long.</source>
        <translation>su lectura tardó demasiado.</translation>
    </message>
    <message>
        <source>reading it needed more memory than a reader may take.</source>
        <translation>su lectura necesitó más memoria de la que puede usar un lector.</translation>
    </message>
    <message>
        <source>the picture has no pixels.</source>
        <translation>la imagen no tiene píxeles.</translation>
    </message>
    <message>
        <source>the picture gets no thumbnail at the size chosen.</source>
        <translation>la imagen se queda sin miniatura con el tamaño elegido.</translation>
    </message>
    <message>
        <source>the thumbnail has no pixels.</source>
        <translation>la miniatura no tiene píxeles.</translation>
    </message>
    <message>
        <source>it ends before its picture data is complete</source>
        <translation>termina antes de que se completen los datos de la imagen</translation>
    </message>
    <message>
        <source>its compressed data runs outside the picture</source>
        <translation>sus datos comprimidos se salen de la imagen</translation>
    </message>
    <message>
        <source>it uses colours its palette does not hold</source>
        <translation>usa colores que su paleta no contiene</translation>
    </message>
    <message>
        <source>its BMP header is cut short</source>
        <translation>su cabecera BMP está truncada</translation>
    </message>
    <message>
        <source>an OS/2 2.x bitmap with Huffman compression</source>
        <translation>un mapa de bits OS/2 2.x con compresión Huffman</translation>
    </message>
    <message>
        <source>its header gives a compression that does not fit its pixels</source>
        <translation>su cabecera indica una compresión que no corresponde a sus píxeles</translation>
    </message>
    <message>
        <source>its colour masks are not valid</source>
        <translation>sus máscaras de color no son válidas</translation>
    </message>
    <message>
        <source>the file is empty.</source>
        <translation>el archivo está vacío.</translation>
    </message>
    <message>
        <source>an enhanced metafile (EMF)</source>
        <translation>un metarchivo mejorado (EMF)</translation>
    </message>
    <message>
        <source>a PNG picture</source>
        <translation>una imagen PNG</translation>
    </message>
    <message>
        <source>the file is not a picture (it holds text).</source>
        <translation>el archivo no es una imagen (contiene texto).</translation>
    </message>
    <message>
        <source>the file is not a picture of a kind this program reads (JPEG, BMP, GIF, icon or metafile).</source>
        <translation>el archivo no es una imagen de un tipo que lea este programa (JPEG, BMP, GIF, icono o metarchivo).</translation>
    </message>
    <message>
        <source>the thumbnail has no size.</source>
        <translation>la miniatura no tiene tamaño.</translation>
    </message>
    <message>
        <source>a 12-bit JPEG</source>
        <translation>un JPEG de 12 bits</translation>
    </message>
    <message>
        <source>its picture data ends early or is corrupt</source>
        <translation>sus datos de imagen terminan antes de tiempo o están corruptos</translation>
    </message>
    <message>
        <source>a JPEG picture with 12 (or other than 8) bits per sample</source>
        <translation>una imagen JPEG con 12 bits por muestra (o con un número distinto de 8)</translation>
    </message>
    <message>
        <source>this kind of JPEG compression (lossless or hierarchical)</source>
        <translation>este tipo de compresión JPEG (sin pérdida o jerárquica)</translation>
    </message>
    <message>
        <source>there is not enough memory to load the picture.</source>
        <translation>no hay memoria suficiente para cargar la imagen.</translation>
    </message>
    <message>
        <source>its GIF header is cut short</source>
        <translation>su cabecera GIF está truncada</translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation>no contiene ninguna imagen</translation>
    </message>
    <message>
        <source>its data is corrupt</source>
        <translation>sus datos están corruptos</translation>
    </message>
    <message>
        <source>its icon header is cut short</source>
        <translation>su cabecera de icono está truncada</translation>
    </message>
    <message>
        <source>it holds no image</source>
        <translation>no contiene ninguna imagen</translation>
    </message>
    <message>
        <source>an image of the icon lies outside the file</source>
        <translation>una imagen del icono queda fuera del archivo</translation>
    </message>
    <message>
        <source>an image of the icon is larger than its directory declares</source>
        <translation>una imagen del icono es más grande de lo que declara su directorio</translation>
    </message>
    <message>
        <source>its picture data cannot be read</source>
        <translation>no se pueden leer sus datos de imagen</translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>el disco está lleno.</translation>
    </message>
    <message>
        <source>the disk could not be written to (an input or output error).</source>
        <translation>no se pudo escribir en el disco (un error de entrada o salida).</translation>
    </message>
    <message>
        <source>there is no thumbnail to save.</source>
        <translation>no hay ninguna miniatura que guardar.</translation>
    </message>
    <message>
        <source>there is no picture to save.</source>
        <translation>no hay ninguna imagen que guardar.</translation>
    </message>
    <message>
        <source>the picture is too large for a BMP file.</source>
        <translation>la imagen es demasiado grande para un archivo BMP.</translation>
    </message>
    <message>
        <source>the thumbnail has no file name.</source>
        <translation>la miniatura no tiene nombre de archivo.</translation>
    </message>
    <message>
        <source>there is not enough memory to save it.</source>
        <translation>no hay memoria suficiente para guardar.</translation>
    </message>
    <message>
        <source>there is not enough memory to stretch the picture.</source>
        <translation>no hay memoria suficiente para escalar la imagen.</translation>
    </message>
    <message>
        <source>metafiles cannot be drawn, because the fonts they need are not installed (the Debian package fonts-urw-base35).</source>
        <translation>no se pueden dibujar los metarchivos, porque las fuentes que necesitan no están instaladas (el paquete de Debian fonts-urw-base35).</translation>
    </message>
    <message>
        <source>there is not enough memory to draw the metafile.</source>
        <translation>no hay memoria suficiente para dibujar el metarchivo.</translation>
    </message>
    <message>
        <source>its header gives 0 units per inch</source>
        <translation>su cabecera indica 0 unidades por pulgada</translation>
    </message>
    <message>
        <source>its header gives an empty frame</source>
        <translation>su cabecera indica un marco vacío</translation>
    </message>
    <message>
        <source>it draws nothing</source>
        <translation>no dibuja nada</translation>
    </message>
    <message>
        <source>the metafile cannot be drawn, because the metafile library could not start.</source>
        <translation>no se puede dibujar el metarchivo, porque no se pudo iniciar la biblioteca de metarchivos.</translation>
    </message>
    <message>
        <source>its metafile header is not valid</source>
        <translation>su cabecera de metarchivo no es válida</translation>
    </message>
    <message>
        <source>it ends before its last record</source>
        <translation>termina antes de su último registro</translation>
    </message>
    <message>
        <source>it takes too long to draw</source>
        <translation>tarda demasiado en dibujarse</translation>
    </message>
    <message>
        <source>its records cannot be played</source>
        <translation>no se pueden reproducir sus registros</translation>
    </message>
    <message>
        <source>its metafile header is cut short</source>
        <translation>su cabecera de metarchivo está truncada</translation>
    </message>
    <message>
        <source>the pixels cannot be handed over, because the shared memory is missing.</source>
        <translation>no se pueden entregar los píxeles, porque falta la memoria compartida.</translation>
    </message>
</context>
<context>
    <name>forms</name>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Thanx for using our thumbnailer! Watch this URL for more free stuff from the friendly folks at Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</source>
        <translation>¡Gracias por usar nuestro creador de miniaturas! Visite esta dirección para más programas libres de la simpática gente de Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logotipo</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Dirección web</translation>
    </message>
</context>
<context>
    <name>frmExport</name>
    <message>
        <source>Creating Thumbnails...</source>
        <translation>Creando miniaturas...</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Miniatura</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Exporting To %1 as...</source>
        <translation>Exportando a %1 como...</translation>
    </message>
    <message>
        <source>Thumbnails exported...</source>
        <translation>Miniaturas exportadas...</translation>
    </message>
    <message>
        <source>No thumbnails exported...</source>
        <translation>No se exportó ninguna miniatura...</translation>
    </message>
    <message>
        <source>Thumbnails exported with errors...</source>
        <translation>Miniaturas exportadas con errores...</translation>
    </message>
    <message>
        <source>Procedure Completed</source>
        <translation>Proceso completado</translation>
    </message>
    <message>
        <source>Completed with errors</source>
        <translation>Completado con errores</translation>
    </message>
    <message>
        <source>Thanx !</source>
        <translation>¡Gracias!</translation>
    </message>
    <message>
        <source>The thumbnail could not be made:</source>
        <translation>No se pudo crear la miniatura:</translation>
    </message>
    <message>
        <source>None of the %1 thumbnails could be made:</source>
        <translation>No se pudo crear ninguna de las %1 miniaturas:</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made:</source>
        <translation>
            <numerusform>No se pudo crear %n de las %1 miniaturas:</numerusform>
            <numerusform>No se pudieron crear %n de las %1 miniaturas:</numerusform>
        </translation>
    </message>
    <message>
        <source>... and %1 more picture.</source>
        <translation>... y %1 imagen más.</translation>
    </message>
    <message>
        <source>... and %1 more pictures.</source>
        <translation>... y %1 imágenes más.</translation>
    </message>
    <message>
        <source>Do you really want to abort the creation of the thumbnails?</source>
        <translation>¿Seguro que quiere interrumpir la creación de las miniaturas?</translation>
    </message>
    <message>
        <source>Exporting To </source>
        <translation>Exportando a </translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Interrumpir</translation>
    </message>
</context>
<context>
    <name>frmGraphical</name>
    <message>
        <source>Define the size graphically</source>
        <translation>Definir el tamaño gráficamente</translation>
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
        <translation>Unidades</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Carpetas</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vista previa</translation>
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
        <translation>Escala</translation>
    </message>
    <message>
        <source>Manual size</source>
        <translation>Tamaño a mano</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ancho</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 for help</source>
        <translation>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 para la ayuda</translation>
    </message>
    <message>
        <source>ERROR!</source>
        <translation>¡ERROR!</translation>
    </message>
    <message>
        <source>No images to create thumbnails for!</source>
        <translation>¡No hay imágenes de las que crear miniaturas!</translation>
    </message>
    <message>
        <source>You have to select a scale for the thumbnails!</source>
        <translation>¡Tiene que elegir una escala para las miniaturas!</translation>
    </message>
    <message>
        <source>Missing or invalid dimensions for thumbnail!</source>
        <translation>¡Faltan las dimensiones de la miniatura o no son válidas!</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Selección</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Thumbnail  Settings</source>
        <translation>Ajustes de las miniaturas</translation>
    </message>
    <message>
        <source>Thumbnails Size</source>
        <translation>Tamaño de miniaturas</translation>
    </message>
    <message>
        <source>Define using scale...</source>
        <translation>Por escala...</translation>
    </message>
    <message>
        <source>or define manually...</source>
        <translation>o a mano...</translation>
    </message>
    <message>
        <source>Graphical</source>
        <translation>Gráfico</translation>
    </message>
    <message>
        <source>Preserve Aspect Ratio</source>
        <translation>Mantener proporciones</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Create Website</source>
        <translation>Crear sitio web</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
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
        <translation>Uso: quavrel-help [ARCHIVO] [--contents]
Muestra ARCHIVO, un archivo de ayuda del asistente Quavrel Thumbnailer, en una
ventana propia; sin ARCHIVO, el archivo de ayuda del asistente. El asistente lo
inicia cuando se pulsa F1. Iniciado otra vez para el mismo archivo, lleva al
frente la ventana abierta en lugar de abrir otra.

      --contents   abrir el archivo por su contenido (solo se abre así)
      --help       mostrar esta ayuda y salir
      --version    mostrar la versión y salir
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
        <translation>Uso: quavrel-thumbnailer [IMAGEN]...
Inicia el asistente Quavrel Thumbnailer, que hace miniaturas BMP de imágenes
JPEG, BMP, GIF, iconos y metarchivos de Windows. Con IMÁGENES, tal como las da
un gestor de archivos, se abre en la carpeta de la primera, con las imágenes
nombradas de esa carpeta seleccionadas.

      --help       mostrar esta ayuda y salir
      --version    mostrar la versión y salir

quavrel-thumbnails hace las mismas miniaturas desde la línea de órdenes, sin
ventana.
</translation>
    </message>
</context>
<context>
    <name>quavrel-thumbnails</name>
    <message>
        <source>Try &apos;quavrel-thumbnails --help&apos; for more information.
</source>
        <translation>Pruebe &apos;quavrel-thumbnails --help&apos; para más información.
</translation>
    </message>
    <message>
        <source>invalid unit %1: choose pixels, twips, inches, centimeters or millimeters</source>
        <extracomment>The unit names are the values the option takes: they stay in English.</extracomment>
        <translation>unidad %1 no válida: elija pixels, twips, inches, centimeters o millimeters</translation>
    </message>
    <message>
        <source>the output folder is empty</source>
        <translation>la carpeta de salida está vacía</translation>
    </message>
    <message>
        <source>invalid number of jobs %1: give a whole number from 1 to %2</source>
        <translation>número de tareas %1 no válido: indique un número entero de 1 a %2</translation>
    </message>
    <message>
        <source>invalid resolution %1: give dots per inch from 1 to 9600</source>
        <translation>resolución %1 no válida: indique puntos por pulgada de 1 a 9600</translation>
    </message>
    <message>
        <source>--quiet and --verbose cannot be used together</source>
        <translation>--quiet y --verbose no se pueden usar juntas</translation>
    </message>
    <message>
        <source>--scale cannot be used with --width, --height or --keep-proportions</source>
        <translation>--scale no se puede usar con --width, --height ni --keep-proportions</translation>
    </message>
    <message>
        <source>invalid percentage %1: give a whole number from 1 to 100</source>
        <translation>porcentaje %1 no válido: indique un número entero de 1 a 100</translation>
    </message>
    <message>
        <source>give both --width and --height</source>
        <translation>indique a la vez --width y --height</translation>
    </message>
    <message>
        <source>invalid width %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>anchura %1 no válida: indique un número mayor que 0 (al menos un twip, como mucho 2147483647 twips)</translation>
    </message>
    <message>
        <source>invalid height %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>altura %1 no válida: indique un número mayor que 0 (al menos un twip, como mucho 2147483647 twips)</translation>
    </message>
    <message>
        <source>no size given: use --scale, or --width and --height</source>
        <translation>no se indicó ningún tamaño: use --scale, o --width y --height</translation>
    </message>
    <message>
        <source>no pictures given</source>
        <translation>no se indicó ninguna imagen</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>quedan %1</translation>
    </message>
    <message>
        <source>the folder could not be made: %1</source>
        <translation>no se pudo crear la carpeta: %1</translation>
    </message>
    <message numerus="yes">
        <source>stopped: %n of %1 thumbnails written</source>
        <translation>
            <numerusform>detenido: %n de %1 miniaturas escritas</numerusform>
            <numerusform>detenido: %n de %1 miniaturas escritas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made</source>
        <translation>
            <numerusform>no se pudo crear %n de %1 miniaturas</numerusform>
            <numerusform>no se pudieron crear %n de %1 miniaturas</numerusform>
        </translation>
    </message>
    <message>
        <source>the folder cannot be read: %1</source>
        <translation>no se puede leer la carpeta: %1</translation>
    </message>
    <message>
        <source>no pictures in %1</source>
        <translation>no hay imágenes en %1</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other picture; none is made.</source>
        <translation>su miniatura %1 también se haría a partir de %2 y de %3 imagen más; no se hace ninguna.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other pictures; none is made.</source>
        <translation>su miniatura %1 también se haría a partir de %2 y de %3 imágenes más; no se hace ninguna.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2; neither is made.</source>
        <translation>su miniatura %1 también se haría a partir de %2; no se hace ninguna de las dos.</translation>
    </message>
    <message>
        <source>its thumbnail would replace %1, which this run also reads; it is not made.</source>
        <translation>su miniatura sustituiría a %1, que esta tanda también lee; no se hace.</translation>
    </message>
    <message>
        <source>memory exhausted</source>
        <translation>memoria agotada</translation>
    </message>
    <message>
        <source>an unexpected error stopped it</source>
        <translation>un error inesperado la detuvo</translation>
    </message>
    <message>
        <source>the manifest cannot be written: %1</source>
        <translation>no se puede escribir el manifiesto: %1</translation>
    </message>
    <message>
        <source>the list of pictures is empty</source>
        <translation>la lista de imágenes está vacía</translation>
    </message>
    <message>
        <source>the manifest&apos;s name is empty</source>
        <translation>el nombre del manifiesto está vacío</translation>
    </message>
    <message>
        <source>--null is for the names of --files-from</source>
        <translation>--null es para los nombres de --files-from</translation>
    </message>
    <message>
        <source>--manifest=- and --verbose cannot be used together: both write to standard output</source>
        <translation>--manifest=- y --verbose no se pueden usar juntas: las dos escriben en la salida estándar</translation>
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
        <translation>Uso: quavrel-thumbnails [OPCIÓN]... IMAGEN|CARPETA...
 o:  quavrel-thumbnails [OPCIÓN]... --files-from=LISTA [IMAGEN|CARPETA]...
Hace una miniatura de cada IMAGEN, y de cada imagen de cada CARPETA, como
archivos BMP de 24 bits llamados thumbnail_NOMBRE.bmp (NOMBRE: el nombre de la
imagen sin su extensión), tal como las hace el asistente Quavrel Thumbnailer
con las mismas opciones.

Una CARPETA vale por sus imágenes de los cinco tipos, reconocidas por sus
extensiones .jpg, .jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico y .wmf (sin
distinguir mayúsculas, sin los archivos ocultos), en el orden del asistente; se
omiten los archivos con los nombres de las miniaturas en el destino. Una IMAGEN
nombrada por sí sola se lee se llame como se llame.

Tamaño (hace falta una de las dos formas):
  -s, --scale=P            P por ciento de cada imagen (un entero de 1 a 100)
  -W, --width=W            la anchura de las miniaturas, en la unidad de --unit
  -H, --height=H           la altura de las miniaturas, en la unidad de --unit
  -u, --unit=UNIDAD        pixels (por omisión), twips, inches, centimeters o
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   encajar cada imagen en W x H con sus proporciones
      --dpi=D              puntos por pulgada que unen los píxeles y las otras
                             unidades, y que anotan los archivos BMP (96 por
                             omisión)

Imágenes:
  -r, --recursive          recorrer también las subcarpetas de las carpetas (no
                             los enlaces a carpetas); cada miniatura va a la
                             ruta de su imagen bajo la carpeta, bajo DEST
  -T, --files-from=LISTA   leer más imágenes y carpetas de LISTA, una por línea
                             (-: la entrada estándar)
  -0, --null               los nombres de LISTA van separados por bytes NUL,
                             como los escribe find -print0
      --update             conservar una miniatura más reciente que su imagen
                             y con el tamaño que dan estas opciones

Salida:
  -o, --output=DEST        escribir las miniaturas en DEST, que se crea si
                             falta (por omisión: la carpeta actual)
  -j, --jobs=N             leer N imágenes a la vez, cada una en un proceso
                             auxiliar (por omisión: uno por núcleo; nunca
                             más procesos que imágenes)
      --manifest=ARCHIVO   escribir una línea por imagen en ARCHIVO (-: la
                             salida estándar) a medida que avanza la tanda:
                             imagen, miniatura, estado (written, skipped o
                             failed), anchura, altura y motivo, separados
                             por tabuladores
  -q, --quiet              no mostrar más que los fallos
  -v, --verbose            mostrar una línea por cada miniatura escrita o
                             conservada
  -h, --help               mostrar esta ayuda y salir
  -V, --version            mostrar la versión y salir

Dos imágenes que recibirían la misma miniatura se rechazan las dos, y ninguna
sustituye a la otra; también se rechaza una imagen cuya miniatura sustituiría
a otra imagen de la tanda. Una miniatura del mismo nombre de una tanda anterior
se sustituye (o se conserva, con --update). En un terminal se muestra una línea
de progreso en la salida de errores. Cada imagen que falla se nombra allí con
el motivo.

Estado de salida:
  0    se escribieron o conservaron todas las miniaturas
  1    falló alguna imagen (se intentaron todas las demás), una carpeta no
         tenía imágenes, o no se pudo escribir el destino o la salida
  2    la línea de órdenes es incorrecta
  130  interrumpido (Ctrl+C): se terminaron las imágenes en curso, no queda
         ningún archivo a medias

Ejemplos:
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
        <translation>no se puede leer la lista: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails written</source>
        <translation>
            <numerusform>%n de %1 miniaturas escritas</numerusform>
            <numerusform>%n de %1 miniaturas escritas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n up to date</source>
        <translation>
            <numerusform>, %n al día</numerusform>
            <numerusform>, %n al día</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n could not be made</source>
        <translation>
            <numerusform>, %n no se pudo crear</numerusform>
            <numerusform>, %n no se pudieron crear</numerusform>
        </translation>
    </message>
    <message>
        <source> (%1 thumbnail of the destination left out)</source>
        <translation> (%1 miniatura del destino omitida)</translation>
    </message>
    <message>
        <source> (%1 thumbnails of the destination left out)</source>
        <translation> (%1 miniaturas del destino omitidas)</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>entrada estándar</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>error de escritura: %1</translation>
    </message>
    <message>
        <source>the folder cannot be opened: %1</source>
        <translation>no se puede abrir la carpeta: %1</translation>
    </message>
    <message>
        <source>the folder cannot be written to: %1</source>
        <translation>no se puede escribir en la carpeta: %1</translation>
    </message>
    <message>
        <source>the file %1 belongs to another user, and in this folder only a file&apos;s owner may replace it.</source>
        <translation>el archivo %1 pertenece a otro usuario, y en esta carpeta solo el dueño de un archivo puede sustituirlo.</translation>
    </message>
    <message>
        <source>the name %1 can be written only where /proc is mounted.</source>
        <translation>el nombre %1 solo se puede escribir donde /proc está montado.</translation>
    </message>
    <message>
        <source>the folder %1 could not be made (%2).</source>
        <translation>no se pudo crear la carpeta %1 (%2).</translation>
    </message>
    <message>
        <source>the path %1 is a link, and thumbnails are written only inside the destination.</source>
        <translation>la ruta %1 es un enlace, y las miniaturas solo se escriben dentro del destino.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be opened (%2).</source>
        <translation>no se puede abrir la carpeta %1 (%2).</translation>
    </message>
</context>
</TS>
