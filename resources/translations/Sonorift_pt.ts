<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Sem resposta em %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Suporte</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Idioma alterado</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>O idioma foi alterado.

A aplicação será reiniciada agora.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Alterar idioma</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>O novo idioma entra em vigor após reiniciar, o que interrompe os %1 downloads em andamento.

Reiniciar agora?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Ajustes de saída</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Formato de saída</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Formato de áudio</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>O mais compatível</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Qualidade sem perdas</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Dispositivos Apple</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>Formato do iTunes</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Sem compressão</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualidade:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Máxima (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Alta (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Média (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Padrão (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Erro de configuração</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>Não foi possível carregar o link da página.

Entre em contato com o suporte técnico ou reinstale o programa.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Não foi possível abrir o navegador</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>Não foi possível abrir o navegador padrão.

Copie este link e abra-o manualmente:
%1</translation>
    </message>
</context>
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
    <message>
        <source>选择保存路径</source>
        <translation>Escolher pasta de destino</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Atenção</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>Os links ainda estão sendo analisados. Aguarde até o lote atual começar.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Insira a URL de uma música ou playlist.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Escolha onde salvar os arquivos.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>URL inválida</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Nenhuma URL válida do Apple Music encontrada. Verifique seus links.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Falha na análise</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Não foi possível obter nenhuma música de %1 URL.

Possíveis causas:
• A música é protegida por DRM
• A URL é inválida ou expirou
• Tente outra música ou verifique o link.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Analisando links</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>Analisando %1 fontes de música</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Analisando link %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>Aguardando download...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Download em andamento...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Download concluído</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Falha no download</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Downloads em andamento</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>Há %1 downloads em andamento.

Tem certeza de que deseja sair?
Todos os downloads ativos serão cancelados.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catálogo indisponível</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>Esta versão do Sonorift não tem um endpoint de token configurado, por isso não consegue acessar o catálogo do Apple Music.

Para configurar um, defina SONORIFT_TOKEN_ENDPOINT_URL e SONORIFT_REQUEST_SIGNING_KEY como descrito na seção “Build settings” do README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Não foi possível acessar o serviço de catálogo do Apple Music, por isso nenhum link foi analisado. Seus links não foram verificados.

Motivo: %1

Verifique sua conexão com a Internet e clique em “Baixar” novamente.</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Conectando ao serviço de catálogo</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Obtendo acesso ao catálogo, tentativa %1 de %2...</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Faixas ainda em conversão ou aguardando: %1.

Iniciar o novo lote mesmo assim? Elas serão canceladas quando ele começar.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 de %2 faixas convertidas; %3 falharam</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Converta toda a sua coleção de músicas com um clique!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Converta facilmente qualquer formato de áudio e tenha som de alta qualidade.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Falha ao reiniciar</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Não foi possível reiniciar o Sonorift. Abra-o você mesmo: ele abrirá no idioma escolhido.</translation>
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
        <translation>Download em andamento...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Não foi possível iniciar o yt-dlp: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Processando metadados...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Falha no download</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>Arquivo baixado não encontrado</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Ajustes de download</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Defina o número máximo de downloads simultâneos</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Máximo de downloads:</translation>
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
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Atualizando...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Preparando a atualização...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>Atualização do yt-dlp</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Baixando a atualização... %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>O programa foi atualizado para a versão mais recente.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Atualização cancelada.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Falha na atualização: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Erro de rede: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Atualização cancelada</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>O pacote de atualização baixado não corresponde à versão do servidor</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Download parado</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Tempo de download esgotado</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Erro de download: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>A atualização baixada está vazia</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>Checksum MD5 não confere</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Não é possível criar a pasta de atualização: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Não é possível gravar: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Não é possível gravar a atualização completa: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>Arquivo em uso; será aplicado na próxima inicialização</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Não é possível substituir o executável</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>O pacote de atualização é grande demais</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>Checksum SHA-256 não confere</translation>
    </message>
</context>
</TS>
