<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Cole aqui os links do Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Selecione a pasta de saída...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Sobre o Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Nenhuma conversão

Adicione links de música na página Música</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Conversor do Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Música</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  Convertendo</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Convertidos</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Ajustes</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Conversor do Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Baixe e converta músicas, álbuns e playlists do Apple Music para MP3 e mais!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Procurar</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duração</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Selecione pelo menos um item.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>Remover da lista os %1 itens selecionados?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Total: %1 | Carregados: %2 | Selecionados: %3</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Não é possível gravar na pasta de saída: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Baixando...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Não foi possível iniciar o yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Processando metadados...</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>Aguardando download…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Título da música</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Nome do artista</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Aguardando download...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download concluído</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Falha no download</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Falha</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Download em andamento…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Aguardando</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Carregando mais...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Tudo carregado</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Carregando mais...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Título da música</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirmar exclusão</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Tem certeza de que deseja excluir o arquivo?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Não foi possível excluir o arquivo!</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Não foi possível determinar a pasta a ser aberta.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Download concluído</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Baixando a capa...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Convertendo para %1...</translation>
    </message>
</context>
</TS>
